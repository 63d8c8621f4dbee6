// The settings overlay of the play scene: a Settings button that unfolds Level, Volume, Music and
// Share to its right, and folds them back.
#pragma once

#include <memory>
#include <string>

#include "engine/Menu.h"

class SettingsPanel : public engine::Layer {
 public:
  /// "Setting_panel": the settings panel's name in scene dumps and traces, which stored replays
  /// match.
  std::string typeName() const override { return "Setting_panel"; }
  /// A built panel, folded, or null when building fails.
  static std::shared_ptr<SettingsPanel> create();
  /// Lays out the five buttons folded under Settings and applies the two switches.
  bool init() override;

  /// The tap callback of all five buttons, told apart by their tags.
  void onButtonTapped(engine::ImageButton& sender);

  /// True while Level, Volume, Music and Share are unfolded beside Settings.
  bool unfolded = false;
  engine::ImageButton* settingsButton = nullptr;
  engine::ImageButton* volumeButton = nullptr;
  engine::ImageButton* musicButton = nullptr;
  engine::ImageButton* shareButton = nullptr;
  engine::ImageButton* levelButton = nullptr;
  engine::Menu* buttonMenu = nullptr;

 private:
  std::shared_ptr<engine::ImageButton> makeButton(const char* picture, int tag);
  engine::Vec2 settingsButtonPosition() const;
  void applySoundPicture();
  void applyMusicPicture();
  void toggleFold();
  void unfold();
  void fold();
  void goToLevelSelect();
  void switchSound();
  void switchMusic();
  void share();
  void press(engine::ImageButton& button);
};

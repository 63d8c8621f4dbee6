// The settings overlay of the play scene: a Settings button that unfolds Level, Volume, Music and
// Share to its right, and folds them back.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/Menu.h"

class Setting_panel : public engine::Layer {
 public:
  /// A built panel, folded, or null when building fails.
  static std::shared_ptr<Setting_panel> create();
  /// Lays out the five buttons folded under Settings and applies the two switches.
  bool init() override;

  /// The tap callback of all five buttons, told apart by their tags.
  void menuItemFunction(engine::ImageButton& sender);

  /// 0 folded, 1 unfolded.
  std::int32_t openState = 0;
  engine::ImageButton* settingButton = nullptr;
  engine::ImageButton* volumeButton = nullptr;
  engine::ImageButton* musicButton = nullptr;
  engine::ImageButton* shareButton = nullptr;
  engine::ImageButton* levelButton = nullptr;
  engine::Menu* buttonMenu = nullptr;

 private:
  std::shared_ptr<engine::ImageButton> makeButton(const char* picture, int tag);
  engine::Vec2 settingButtonPosition() const;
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

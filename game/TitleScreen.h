// The title screen: the swaying title, the bouncing Play plate and the sound and music switches.
#pragma once

#include <memory>
#include <string>

#include "ScreenLayer.h"
#include "engine/Node.h"

class TitleScreen : public ScreenLayer {
 public:
  /// "Mainscreen": the title screen's name in scene dumps and traces, which stored replays match.
  std::string typeName() const override { return "Mainscreen"; }
  /// A new scene holding a new title screen.
  static std::shared_ptr<engine::Scene> createScene();
  /// A built title screen, or null when building fails.
  static std::shared_ptr<TitleScreen> create();
  /// Lays out the screen, resets currentLevel to 1 and applies the two switches.
  bool init() override;
  /// The title, then sound, music or Play; claims every touch.
  bool onTouchBegan(const engine::Touch& touch);
  /// Back asks the host for its exit dialog.
  void onKeyReleased(engine::KeyCode key);

  /// Re-arms the title: starts its sway and makes it tappable again.
  void rearmTitle();
  /// Opens the level select.
  void goToLevelSelect();
  /// Asks the host for its more-apps page.
  void showMoreApps();

  /// The last touch, in the layer's own coordinates.
  engine::Sprite* background = nullptr;
  /// The music switch; its picture follows musicMuted.
  engine::Sprite* musicButton = nullptr;
  /// The sound-effects switch; its picture follows effectsMuted.
  engine::Sprite* soundButton = nullptr;
  /// The bouncing plate under Play; it is the Play tap target.
  engine::Sprite* playBackdrop = nullptr;
  /// Child of playBackdrop.
  engine::Sprite* playButton = nullptr;
  /// Opacity 255 while it takes a tap, 254 while busy with its sound.
  engine::Sprite* titleSprite = nullptr;

 private:
  void addSprites();
  void startIdleAnimations();
  void applySwitches();
  void tapTitle();
  void tapSound();
  void tapMusic();
  void tapPlay();
};

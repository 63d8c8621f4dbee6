// The title screen: the swaying title, the bouncing Play plate and the sound and music switches.
#pragma once

#include <memory>

#include "ScreenLayer.h"
#include "engine/Node.h"

class Mainscreen : public ScreenLayer {
 public:
  /// A new scene holding a new title screen.
  static std::shared_ptr<engine::Scene> createScene();
  /// A built title screen, or null when building fails.
  static std::shared_ptr<Mainscreen> create();
  /// Lays out the screen, resets Current_level to 1 and applies the two switches.
  bool init() override;
  /// The title, then sound, music or Play; claims every touch.
  bool onTouchBegan(const engine::Touch& touch);
  /// Back asks the host for its exit dialog.
  void onKeyReleased(engine::KeyCode key);

  /// Re-arms the title: starts its sway and makes it tappable again.
  void title_sound();
  /// Opens the level select.
  void Go_to_paly();
  /// Asks the host for its more-apps page.
  void Go_to_more();

  /// The last touch, in the layer's own coordinates.
  engine::Sprite* background = nullptr;
  /// The music switch; its picture follows isMusicOnOff.
  engine::Sprite* musicButton = nullptr;
  /// The sound-effects switch; its picture follows isSoundOnOff.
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

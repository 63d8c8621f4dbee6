// The level-complete popup: the stars earned and Restart, level list and Next.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "ScreenLayer.h"
#include "engine/Input.h"
#include "engine/Node.h"

class LevelCompletePopup : public ScreenLayer {
 public:
  /// "Pop_menu": the popup's name in scene dumps and traces, which stored replays match.
  std::string typeName() const override { return "Pop_menu"; }
  /// A new popup for `currentLevel` and `earnedStars`, or null when it cannot be built.
  static std::shared_ptr<LevelCompletePopup> create();
  /// A new scene holding a popup alone.
  static std::shared_ptr<engine::Scene> createScene();

  /// Lays out the popup, pops the earned stars and plays the success sounds.
  bool init() override;
  /// Restart, level list or Next, tested in that order; claims every touch.
  bool onTouchBegan(const engine::Touch& touch);
  /// No key does anything here; Back is the board's.
  void onKeyReleased(engine::KeyCode key);

  /// A new board of the same level.
  void restartLevel();
  /// A new board of the next level (level 10, then the kept roads in turn); after the last kept
  /// road, the level select.
  void playNextLevel();
  /// The level select.
  void goToLevelSelect();
  /// Plays "star.mp3" and lays a sparkle on each earned star.
  void sparkleStars();

  engine::Sprite* background = nullptr;
  std::array<engine::Sprite*, 4> starShadows{};
  std::array<engine::Sprite*, 4> stars{};
  engine::Sprite* panel = nullptr;
  engine::Sprite* restartButton = nullptr;
  engine::Sprite* nextButton = nullptr;
  engine::Sprite* levelButton = nullptr;

 private:
  engine::Sprite* addSprite(const std::string& file, engine::Vec2 position, int z);
  void popStars();
  /// True when `button` is offered and its box holds `touchPoint`.
  bool isTapped(const engine::Sprite* button) const;
  void press(engine::Sprite* button, void (LevelCompletePopup::*action)(), const char* key);
};

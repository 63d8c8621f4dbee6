// The level select: one big panel per level, paged with the arrows; a tap on it starts it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "LevelTables.h"
#include "ScreenLayer.h"
#include "engine/Input.h"
#include "engine/Node.h"

class LevelSelect : public ScreenLayer {
 public:
  /// "LevelScreen": the level select's name in scene dumps and traces, which stored replays match.
  std::string typeName() const override { return "LevelScreen"; }
  /// A new scene holding a level select that opens on `currentLevel`.
  static std::shared_ptr<engine::Scene> createScene();
  /// A new level select, or null when it cannot be built.
  static std::shared_ptr<LevelSelect> create();

  /// Lays out the panels, arrows and Home and slides the current panel in.
  bool init() override;
  /// Home, then Next or Previous, then the panels; claims every touch.
  bool onTouchBegan(const engine::Touch& touch);
  /// Back returns to the title at once.
  void onKeyReleased(engine::KeyCode key);

  /// Slides the panel of `currentLevel` to the middle over 0.5 s, overshooting at both ends.
  void slideInCurrentPanel();
  /// A new board of `currentLevel`.
  void playChosenLevel();
  /// The title screen.
  void goToTitle();

  engine::Sprite* background = nullptr;
  engine::Sprite* nextButton = nullptr;
  engine::Sprite* previousButton = nullptr;
  std::array<engine::Sprite*, kLevelCount + 1> levelPanels{};
  engine::Sprite* homeButton = nullptr;

 private:
  engine::Sprite* addSprite(const std::string& file, engine::Vec2 position, float scale);
  bool arrowsIdle() const;
  bool tryNext();
  bool tryPrevious();
  void tryPanels();
};

// The level select: one big panel per level, paged with the arrows; a tap on it starts it.
#pragma once

#include <array>
#include <memory>

#include "LevelTables.h"
#include "ScreenLayer.h"
#include "engine/Input.h"
#include "engine/Node.h"

class LevelScreen : public ScreenLayer {
 public:
  /// A new scene holding a level select that opens on `Current_level`.
  static std::shared_ptr<engine::Scene> createScene();
  /// A new level select, or null when it cannot be built.
  static std::shared_ptr<LevelScreen> create();

  /// Lays out the panels, arrows and Home and slides the current panel in.
  bool init() override;
  /// Home, then Next or Previous, then the panels; claims every touch.
  bool onTouchBegan(const engine::Touch& touch);
  /// Back returns to the title at once.
  void onKeyReleased(engine::KeyCode key);

  /// Slides the panel of `Current_level` to the middle over 0.5 s, overshooting at both ends.
  void SetThumb();
  /// A new board of `Current_level`.
  void select_play();
  /// The title screen.
  void go_to_home();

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

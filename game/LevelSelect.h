// The level select: one big panel per level, then one per kept road (drawn from the road), paged
// with the arrows; a tap on it starts it. The last page's pencil opens the grown-ups' gate to the
// corner.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
  /// The grown-ups' gate, and behind it the corner.
  void openCornerGate();
  /// Pages: the ten levels, the kept roads, the corner's.
  int pageCount() const { return static_cast<int>(levelPanels.size()) - 1; }
  /// The title screen.
  void goToTitle();

  engine::Sprite* background = nullptr;
  engine::Sprite* nextButton = nullptr;
  engine::Sprite* previousButton = nullptr;
  /// The panels by page (1 on; none at 0): the levels', the kept roads', the corner's pencil.
  std::vector<engine::Sprite*> levelPanels;
  engine::Sprite* homeButton = nullptr;

 private:
  engine::Sprite* addSprite(const std::string& file, engine::Vec2 position, float scale);
  void addKeptRoadPanels();
  bool arrowsIdle() const;
  bool tryNext();
  bool tryPrevious();
  void tryPanels();
};

// The grown-ups' corner, behind the gate: a road drawn with a finger on a small board over the
// chosen ground, checked as it is drawn, tried on the real board, then kept for the children;
// the kept roads listed along the bottom, each with a bin.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "DrawnRoad.h"
#include "RoadDrawing.h"
#include "ScreenLayer.h"
#include "engine/Input.h"
#include "engine/Node.h"

class IncomingRoads;
class RoadCanvas;

class GrownUpsCorner : public ScreenLayer {
 public:
  /// "GrownUpsCorner": the corner's name in scene dumps and traces.
  std::string typeName() const override { return "GrownUpsCorner"; }
  /// A new scene holding the corner, with the road left on the canvas.
  static std::shared_ptr<engine::Scene> createScene();
  static std::shared_ptr<GrownUpsCorner> create();

  bool init() override;
  /// On the canvas a finger draws; elsewhere the buttons, tested in the order they stand.
  bool onTouchBegan(const engine::Touch& touch);
  void onTouchMoved(const engine::Touch& touch);
  void onTouchEnded(const engine::Touch& touch);
  /// A finger the platform took away draws nothing.
  void onTouchCancelled(const engine::Touch& touch);
  /// Back returns to the level select, unless the share panel or a refused road's picture
  /// covers the corner (Back closes that).
  void onKeyReleased(engine::KeyCode key);

  /// Puts `road` (one opened from outside) on the canvas in place of what was there, ready to
  /// try and keep or to drop with Clear.
  void offerRoad(const DrawnRoad& road);
  /// The road on the canvas as it is drawn.
  const RoadDrawing& drawing() const { return drawing_; }
  /// True when Try and Keep take a tap (they look dimmed when not).
  bool canTry() const;
  bool canKeep() const;

  RoadCanvas* canvas = nullptr;
  engine::Sprite* background = nullptr;
  engine::Sprite* levelsButton = nullptr;
  engine::Sprite* undoButton = nullptr;
  engine::Sprite* clearButton = nullptr;
  engine::Sprite* tryButton = nullptr;
  engine::Sprite* keepButton = nullptr;
  /// The four grounds in RoadGround order, and the frame round the chosen one.
  std::array<engine::Sprite*, kRoadGroundCount> groundChips{};
  engine::Sprite* chipFrame = nullptr;
  /// The kept roads in small, by shelf order, the bin under each and the Share button on each
  /// (its QR code, link and file).
  std::vector<engine::Sprite*> keptRoads;
  std::vector<engine::Sprite*> bins;
  std::vector<engine::Sprite*> shareButtons;
  /// A .footprints file from the host's file picker; all kept roads saved as one file.
  engine::Sprite* importButton = nullptr;
  engine::Sprite* saveAllButton = nullptr;

 private:
  engine::Sprite* addButton(const std::string& file, engine::Vec2 position, float scale);
  void showKeptRoads();
  void showButtonStates();
  /// The road changed: the canvas's road is kept as drawn and must be tried again.
  void roadChanged();
  void refreshCanvas();
  /// Logs the rules `faults` break when they differ from those logged last.
  void logFaults(const std::vector<RoadFault>& faults);
  void chooseGround(RoadGround ground);
  void tryRoad();
  void keepRoad();
  void removeKeptRoad(std::size_t index);
  void shareKeptRoad(std::size_t index);
  void saveAllKept();
  bool tapButtons(engine::Vec2 point);
  void press(engine::Sprite& button);
  void goToLevelSelect();
  bool isCovered() const;

  RoadDrawing drawing_;
  engine::Node* keptRow_ = nullptr;
  IncomingRoads* incoming_ = nullptr;
  std::string loggedFaults_;
};

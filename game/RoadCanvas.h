// The corner's canvas: the board in small, the chosen ground under it, the road as it is drawn
// (ink stamped along it, red where it breaks a rule) and the Start and Finish markers. Its own
// space is the board's (1024 x 768 design units), so what is drawn lands where it will stand.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "DrawnRoad.h"
#include "RoadCheck.h"
#include "RoadDrawing.h"
#include "engine/Node.h"

class RoadCanvas : public engine::Node {
 public:
  /// "RoadCanvas" in scene dumps.
  std::string typeName() const override { return "RoadCanvas"; }
  /// Ink stamps stand this far apart along the road (design units): close enough to read as one
  /// band, few enough to lay on every move.
  static constexpr float kInkSpacing = 6.0f;

  /// A new canvas, or null when it cannot be built.
  static std::shared_ptr<RoadCanvas> create();
  bool init() override;

  /// True when `point` (in the canvas's space) lies on the board.
  bool holds(engine::Vec2 point) const;
  /// Shows the ground of `ground`.
  void showGround(RoadGround ground);
  /// Draws `drawing`'s strokes again from nothing (after undo, clear or a new road).
  void showRoad(const RoadDrawing& drawing);
  /// Lays ink along the stroke in progress up to its newest raw point; only what is new.
  void extendStroke(const RoadDrawing& drawing);
  /// The finger lifted: the stroke's ink follows the stroke as simplified, or goes when no stroke
  /// was added (a tap).
  void settleStroke(const RoadDrawing& drawing);
  /// Tints red the ink where `faults` are, and the rest ink-coloured.
  void showFaults(const std::vector<RoadFault>& faults);
  /// Moves the markers to where `drawing` says they stand.
  void placeMarkers(const RoadDrawing& drawing);

  /// The ink of each stroke (the last one the stroke in progress while one is), for tests.
  const std::vector<std::vector<engine::Sprite*>>& ink() const { return ink_; }
  engine::Sprite* ground = nullptr;
  engine::Sprite* startMarker = nullptr;
  engine::Sprite* finishMarker = nullptr;

 private:
  void stampAlong(std::size_t stroke, LevelPoint from, LevelPoint to);
  void stamp(std::size_t stroke, LevelPoint at);
  void clearInk();
  void dropInk(std::size_t stroke);
  void inkStroke(std::size_t stroke, const RoadStroke& shape);

  std::vector<std::vector<engine::Sprite*>> ink_;
  std::vector<std::vector<LevelPoint>> inkPoints_;
  // The raw points of the stroke in progress that have ink already.
  std::size_t inkedRawPoints_ = 0;
  // The shape each stroke had when it was inked, to tell where a fault lies.
  std::vector<RoadStroke> shapes_;
};

// The rules of drawing a road in the grown-ups' corner, on plain data: one finger draws a stroke,
// lifting ends it; a tap on the road puts the Finish there; undo takes back the newest stroke or
// Finish; the live checks say what breaks the level checker's rules, and where.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "DrawnRoad.h"
#include "RoadCheck.h"
#include "StrokeTracer.h"

class RoadDrawing {
 public:
  /// A finger that stays this close (design units) to where it came down is a tap.
  static constexpr float kTapReach = 10.0f;

  /// Drawing goes on from `road` (the canvas's road from before).
  explicit RoadDrawing(DrawnRoad road = {});

  /// The road as drawn, without the stroke in progress.
  const DrawnRoad& road() const { return road_; }
  /// The road with the stroke in progress, simplified as it stands.
  DrawnRoad roadInProgress() const;
  /// The faults of roadInProgress(): the checker's rules as the finger draws.
  std::vector<RoadFault> faults() const { return checkDrawnRoad(roadInProgress()); }
  /// True from begin() to lift() or cancel().
  bool isDrawing() const { return tracer_.has_value(); }
  /// The finger's points of the stroke in progress (empty when none is).
  const std::vector<LevelPoint>& rawPoints() const;

  /// A finger comes down at `point`: a stroke or a tap begins; false when the road has all the
  /// strokes a road can have (nothing begins).
  bool begin(LevelPoint point);
  /// The finger moves on to `point`.
  void moveTo(LevelPoint point);
  /// The finger lifts: a stroke is added to the road; a tap on the road puts the Finish there; a
  /// tap anywhere else does nothing. True when the road changed.
  bool lift();
  /// The finger was taken away: the stroke in progress is dropped.
  void cancel() { tracer_.reset(); }
  /// Takes back the newest of the Finish placed and the last stroke; false when nothing is drawn.
  bool undo();
  /// Takes back everything drawn; the ground stays.
  void clear();
  void setGround(RoadGround ground) { road_.ground = ground; }

  /// Where the Start marker stands (the first stroke's start, or where the first finger is down);
  /// none before anything is drawn.
  std::optional<LevelPoint> startPoint() const;
  /// Where the Finish marker stands: where it was put, else at the end of the longest branch;
  /// none without a stroke.
  std::optional<LevelPoint> finishPoint() const;

 private:
  bool isTap() const;

  DrawnRoad road_;
  std::optional<StrokeTracer> tracer_;
  // How many strokes the road had when the Finish was put: a later stroke is newer.
  std::size_t finishAfter_ = 0;
};

// A stroke of the road as the finger draws it: the raw points in, the smoothed and simplified
// stroke out, as the level tool's sketches are (straight runs between a few knots).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "DrawnRoad.h"

/// The finger's points of one stroke, in design units.
class StrokeTracer {
 public:
  /// Raw points one stroke keeps at most; a finger wandering on past them adds nothing.
  static constexpr std::size_t kMaxRawPoints = 4096;
  /// Knots of a simplified stroke stand at least this far apart (design units), so the guide
  /// points laid on them never crowd a footprint's box.
  static constexpr float kMinKnotSpacing = 24.0f;

  /// A new stroke starting at `point`.
  void begin(LevelPoint point);
  /// The finger moved on to `point`; moves shorter than a unit are not kept.
  void moveTo(LevelPoint point);
  /// The raw points so far.
  const std::vector<LevelPoint>& rawPoints() const { return raw_; }
  /// The stroke so far, smoothed and simplified; fewer than two points while the finger has not
  /// moved.
  RoadStroke stroke() const { return simplifyStroke(raw_); }

  /// Smooths `raw`, keeps the knots that hold its shape within a unit or two (at most
  /// kMaxStrokePoints, kMinKnotSpacing apart, on the 1/64 grid records keep) and its ends.
  static RoadStroke simplifyStroke(std::span<const LevelPoint> raw);

 private:
  std::vector<LevelPoint> raw_;
};

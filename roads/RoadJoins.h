// How the strokes of a drawn road hang together: where each later stroke joins the ones before
// and how far along the road from the Start each point lies.
#pragma once

#include <cstddef>
#include <vector>

#include "DrawnRoad.h"

/// The nearest place on a road to a point.
struct RoadJoin {
  std::size_t stroke = 0;
  /// The segment from point `segment` to the next; the place lies `t` (0 to 1) along it.
  std::size_t segment = 0;
  float t = 0;
  LevelPoint at{};
  /// Distance from the point to the place; infinite when there was no road to join.
  float gap = 0;
};

class RoadJoins {
 public:
  /// The joins of `road`'s strokes.
  explicit RoadJoins(const DrawnRoad& road);

  /// The nearest place to `p` on the road's strokes before `before`.
  static RoadJoin nearest(const DrawnRoad& road, std::size_t before, LevelPoint p);
  /// Length of `stroke` up to point `point` plus `t` of the segment after it.
  static float along(const RoadStroke& stroke, std::size_t point, float t = 0);

  /// Where stroke `stroke` (after the first) joins the strokes before it.
  const RoadJoin& joinOf(std::size_t stroke) const { return joins_.at(stroke); }
  /// Distance along the road from the Start to stroke `stroke`'s first point.
  float startOf(std::size_t stroke) const { return starts_.at(stroke); }
  /// The end of the road farthest from the Start: its stroke, and its distance along the road.
  std::size_t farthestStroke() const { return farthest_; }
  float farthestDistance() const;
  /// All strokes' lengths together.
  float totalLength() const { return total_; }

 private:
  const DrawnRoad& road_;
  std::vector<RoadJoin> joins_;
  std::vector<float> starts_;
  std::size_t farthest_ = 0;
  float total_ = 0;
};

#include "RoadJoins.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

float distance(LevelPoint a, LevelPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

RoadJoins::RoadJoins(const DrawnRoad& road) : road_(road) {
  for (std::size_t s = 0; s < road.strokes.size(); ++s) {
    const RoadStroke& stroke = road.strokes[s];
    joins_.push_back(s == 0 || stroke.empty() ? RoadJoin{} : nearest(road, s, stroke.front()));
    const RoadJoin& join = joins_.back();
    starts_.push_back(s == 0 || !std::isfinite(join.gap)
                          ? 0.0f
                          : starts_[join.stroke] +
                                along(road.strokes[join.stroke], join.segment, join.t) + join.gap);
    const float length = stroke.empty() ? 0 : along(stroke, stroke.size() - 1);
    total_ += length;
    if (starts_[s] + length > farthestDistance()) farthest_ = s;
  }
}

float RoadJoins::farthestDistance() const {
  if (road_.strokes.empty() || road_.strokes[farthest_].empty()) return 0;
  const RoadStroke& stroke = road_.strokes[farthest_];
  return starts_[farthest_] + along(stroke, stroke.size() - 1);
}

RoadJoin RoadJoins::nearest(const DrawnRoad& road, std::size_t before, LevelPoint p) {
  RoadJoin best;
  best.gap = std::numeric_limits<float>::infinity();
  for (std::size_t s = 0; s < before && s < road.strokes.size(); ++s) {
    const RoadStroke& stroke = road.strokes[s];
    for (std::size_t k = 0; k < stroke.size(); ++k) {
      const LevelPoint a = stroke[k];
      const LevelPoint b = k + 1 < stroke.size() ? stroke[k + 1] : a;
      const float dx = b.x - a.x;
      const float dy = b.y - a.y;
      const float span = dx * dx + dy * dy;
      const float t =
          span == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / span, 0.0f, 1.0f);
      const LevelPoint at{a.x + t * dx, a.y + t * dy};
      const float gap = distance(p, at);
      if (gap < best.gap) best = {s, k, t, at, gap};
    }
  }
  return best;
}

float RoadJoins::along(const RoadStroke& stroke, std::size_t point, float t) {
  float length = 0;
  for (std::size_t k = 0; k < point && k + 1 < stroke.size(); ++k) {
    length += distance(stroke[k], stroke[k + 1]);
  }
  if (t > 0 && point + 1 < stroke.size()) length += t * distance(stroke[point], stroke[point + 1]);
  return length;
}

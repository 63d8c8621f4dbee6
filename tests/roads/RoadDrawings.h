// Small drawings the road tests share, in design units.
#pragma once

#include <vector>

#include "DrawnRoad.h"
#include "StrokeTracer.h"

namespace roads_test {

/// A stroke through `corners`, drawn as a finger would: a point every two units.
inline RoadStroke traced(const std::vector<LevelPoint>& corners) {
  StrokeTracer tracer;
  tracer.begin(corners.front());
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const LevelPoint a = corners[i - 1];
    const LevelPoint b = corners[i];
    const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 2) + 1;
    for (int s = 1; s <= steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      tracer.moveTo({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
  }
  return tracer.stroke();
}

/// A road along the bottom of the board with a branch going up from its middle.
inline DrawnRoad branchingRoad() {
  DrawnRoad road;
  road.ground = RoadGround::Farm;
  road.strokes.push_back(traced({{150, 200}, {850, 200}}));
  road.strokes.push_back(traced({{500, 205}, {500, 400}, {700, 600}}));
  return road;
}

}  // namespace roads_test

#include "LevelGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "LevelDef.h"

namespace art {
namespace {

double distance(LevelPoint a, LevelPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

double distanceToSegment(LevelPoint p, LevelPoint a, LevelPoint b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Marker pictures are 72 x 56 and hang from the middle of their top edge; the pulse stretches
// them to 1.2 along their length.
constexpr double kMarkerHalfWidth = 36.0;
constexpr double kMarkerLength = 56.0 * 1.2;

double distanceToMarker(LevelPoint p, LevelPoint anchor, int rotation) {
  // Clockwise rotation of the picture's "down" direction (0, -1).
  const double radians = rotation * std::numbers::pi / 180.0;
  const double downX = -std::sin(radians);
  const double downY = -std::cos(radians);
  const double rx = p.x - anchor.x;
  const double ry = p.y - anchor.y;
  const double along = rx * downX + ry * downY;
  const double across = rx * downY - ry * downX;
  const double outAlong = std::max({0.0, -along, along - kMarkerLength});
  const double outAcross = std::max(0.0, std::fabs(across) - kMarkerHalfWidth);
  return std::hypot(outAlong, outAcross);
}

}  // namespace

Road roadOfLevel(int level) {
  const LevelDef& def = *levelDef(level);
  return roadOfPoints(def.guidePoints, def.stepReach);
}

double distanceToRoadCentre(const Road& road, LevelPoint p) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& q : road.points) best = std::min(best, distance(p, q));
  for (const auto& edge : road.edges) {
    best = std::min(best, distanceToSegment(p, edge.a, edge.b));
  }
  return best;
}

double distanceToMarkers(std::span<const LevelMarker> markers, LevelPoint p) {
  double best = std::numeric_limits<double>::infinity();
  for (const LevelMarker& marker : markers) {
    best = std::min(best, distanceToMarker(p, marker.position, marker.angle));
  }
  return best;
}

Road roadOfPoints(std::span<const GuidePoint> guidePoints, double reach) {
  Road road;
  for (const auto& guide : guidePoints) {
    const LevelPoint p{guide.x, guide.y};
    // A guide point parked off the board is never walked: no road leads there.
    if (p.x < 0 || p.x > 1024 || p.y < 0 || p.y > 777) continue;
    const bool seen = std::any_of(road.points.begin(), road.points.end(),
                                  [&](LevelPoint q) { return q.x == p.x && q.y == p.y; });
    if (!seen) road.points.push_back(p);
  }
  for (size_t i = 0; i < road.points.size(); ++i) {
    for (size_t j = i + 1; j < road.points.size(); ++j) {
      if (distance(road.points[i], road.points[j]) < reach) {
        road.edges.push_back({road.points[i], road.points[j]});
      }
    }
  }
  return road;
}

}  // namespace art

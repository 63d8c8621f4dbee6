#include "StrokeTracer.h"

#include <algorithm>
#include <cmath>

#include "RoadRecord.h"

namespace {

// Finger moves shorter than this are jitter.
constexpr float kMinMove = 1.0f;
// How far the simplified line may stray from the smoothed one, at first; doubled until the
// stroke fits its knots.
constexpr float kFirstTolerance = 1.5f;

float distance(LevelPoint a, LevelPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

float distanceToSegment(LevelPoint p, LevelPoint a, LevelPoint b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float span = dx * dx + dy * dy;
  const float t =
      span == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / span, 0.0f, 1.0f);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Two passes of a 1-2-1 average: a finger's wobble goes, its corners stay near where they were.
std::vector<LevelPoint> smooth(std::span<const LevelPoint> raw) {
  std::vector<LevelPoint> points(raw.begin(), raw.end());
  for (int pass = 0; pass < 2 && points.size() > 2; ++pass) {
    std::vector<LevelPoint> next = points;
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
      next[i] = {(points[i - 1].x + 2 * points[i].x + points[i + 1].x) / 4,
                 (points[i - 1].y + 2 * points[i].y + points[i + 1].y) / 4};
    }
    points = std::move(next);
  }
  return points;
}

// Ramer-Douglas-Peucker: marks the points that keep the line within `tolerance`.
void keepShape(const std::vector<LevelPoint>& points, std::size_t from, std::size_t to,
               float tolerance, std::vector<bool>& kept) {
  float farthest = 0;
  std::size_t at = from;
  for (std::size_t i = from + 1; i < to; ++i) {
    const float d = distanceToSegment(points[i], points[from], points[to]);
    if (d > farthest) {
      farthest = d;
      at = i;
    }
  }
  if (farthest <= tolerance) return;
  kept[at] = true;
  keepShape(points, from, at, tolerance, kept);
  keepShape(points, at, to, tolerance, kept);
}

// The kept points, none closer than the knot spacing to the one before; the ends stay.
RoadStroke spacedKnots(const std::vector<LevelPoint>& points, const std::vector<bool>& kept) {
  RoadStroke knots{RoadRecord::onGrid(points.front())};
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    if (kept[i] && distance(knots.back(), points[i]) >= StrokeTracer::kMinKnotSpacing) {
      knots.push_back(RoadRecord::onGrid(points[i]));
    }
  }
  const LevelPoint end = RoadRecord::onGrid(points.back());
  if (knots.size() > 1 && distance(knots.back(), end) < StrokeTracer::kMinKnotSpacing) {
    knots.pop_back();
  }
  if (distance(knots.back(), end) > 0) knots.push_back(end);
  return knots;
}

}  // namespace

void StrokeTracer::begin(LevelPoint point) {
  raw_.assign(1, point);
}

void StrokeTracer::moveTo(LevelPoint point) {
  if (raw_.empty()) {
    begin(point);
    return;
  }
  if (raw_.size() >= kMaxRawPoints || distance(raw_.back(), point) < kMinMove) return;
  raw_.push_back(point);
}

RoadStroke StrokeTracer::simplifyStroke(std::span<const LevelPoint> raw) {
  if (raw.empty()) return {};
  const std::vector<LevelPoint> points = smooth(raw);
  if (points.size() < 2) return {RoadRecord::onGrid(points.front())};
  for (float tolerance = kFirstTolerance;; tolerance *= 2) {
    std::vector<bool> kept(points.size(), false);
    keepShape(points, 0, points.size() - 1, tolerance, kept);
    RoadStroke knots = spacedKnots(points, kept);
    if (knots.size() <= kMaxStrokePoints) return knots;
  }
}

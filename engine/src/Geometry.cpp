/*
 * Measures distances, samples lines and maps boxes through 2D affine transforms. An Affine sends
 * (x, y) to (a*x + c*y + tx, b*x + d*y + ty), and products, inverses and rotations all rely on
 * that layout. No state is kept between calls.
 */
#include "engine/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

float Vec2::distance(Vec2 o) const {
  const float dx = x - o.x;
  const float dy = y - o.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Leaves out the start and ends exactly on the target: from (0,0) to (10,0) with maxStep 4 gives
// ceil(2.5) = 3 points, at x = 3.33, 6.67 and 10. At the cap, gaps may exceed maxStep.
std::vector<Vec2> pointsAlong(Vec2 from, Vec2 to, float maxStep) {
  const float length = from.distance(to);
  // Far-off points (a finger reported off the view) must not ask for millions of samples.
  constexpr int kMostPoints = 4096;
  int count = 1;
  if (maxStep > 0 && length > maxStep) {
    count = static_cast<int>(std::min(std::ceil(length / maxStep), float{kMostPoints}));
  }
  std::vector<Vec2> points;
  points.reserve(count);
  for (int k = 1; k < count; ++k) points.push_back(from + (to - from) * (float(k) / count));
  points.push_back(to);
  return points;
}

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float length2 = ab.x * ab.x + ab.y * ab.y;
  if (length2 == 0) return p.distance(a);
  // t is where p falls along the segment, held to its ends. For p (5,3), a (0,0), b (4,0) it is
  // 20/16, clamped to 1, so the distance is taken to b.
  const float t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2, 0.0f, 1.0f);
  return p.distance(a + ab * t);
}

bool Rect::contains(Vec2 p) const {
  // Edges count as inside, and a NaN coordinate fails every comparison, so points from a NaN
  // inverse are outside.
  return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
}

Affine Affine::rotationClockwise(float degrees) {
  // Quarter turns are exact so that boxes of sprites turned by 90, 180 or 270 stay exact.
  double turns = std::fmod(static_cast<double>(degrees), 360.0);
  // fmod keeps the sign, so -90 becomes 270 and meets the exact case below.
  if (turns < 0) turns += 360.0;
  double cosine = 0;
  double sine = 0;
  if (turns == 0) {
    cosine = 1;
  } else if (turns == 90) {
    sine = 1;
  } else if (turns == 180) {
    cosine = -1;
  } else if (turns == 270) {
    sine = -1;
  } else {
    const double radians = turns * 3.14159265358979323846 / 180.0;
    cosine = std::cos(radians);
    sine = std::sin(radians);
  }
  const auto c = static_cast<float>(cosine);
  const auto s = static_cast<float>(sine);
  return {c, -s, s, c, 0, 0};
}

// The right side applies first: a move by 10 times a scale by 2 sends x = 1 to 12, the other way
// round to 22.
Affine Affine::operator*(const Affine& r) const {
  return {a * r.a + c * r.b, b * r.a + d * r.b,        a * r.c + c * r.d,
          b * r.c + d * r.d, a * r.tx + c * r.ty + tx, b * r.tx + d * r.ty + ty};
}

Affine Affine::inverse() const {
  // Computed in double: hit tests through a chain of squeezed and turned parents need the
  // true inverse, not an approximation.
  const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
  if (det == 0) {
    // A node scaled to zero covers no area: no point maps into it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {nan, nan, nan, nan, nan, nan};
  }
  const double ia = d / det;
  const double ib = -b / det;
  const double ic = -c / det;
  const double id = a / det;
  const double itx = -(ia * tx + ic * ty);
  const double ity = -(ib * tx + id * ty);
  return {static_cast<float>(ia), static_cast<float>(ib),  static_cast<float>(ic),
          static_cast<float>(id), static_cast<float>(itx), static_cast<float>(ity)};
}

// Gives the upright box around the turned corners, so a unit square turned by 45 degrees yields
// sides of about 1.41.
Rect Affine::applyToRect(const Rect& r) const {
  const Vec2 corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                           apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Vec2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return {{minX, minY}, {maxX - minX, maxY - minY}};
}

bool Affine::hasNoSkew() const {
  const double dot = static_cast<double>(a) * c + static_cast<double>(b) * d;
  const double lengths = std::hypot(a, b) * std::hypot(c, d);
  // The limit grows with the axis lengths, so scale does not sway the answer. An axis of zero
  // length passes, as 0 <= 0.
  return std::fabs(dot) <= 1e-5 * lengths;
}

}  // namespace engine

// Points, sizes, rectangles, colours and 2D affine transforms in design units.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// A point or vector: two 32-bit floats.
struct Vec2 {
  float x = 0;
  float y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  /// Euclidean distance to `o`.
  float distance(Vec2 o) const;
};

struct Size {
  float width = 0;
  float height = 0;
  friend bool operator==(Size a, Size b) = default;
};

/// Axis-aligned rectangle; `origin` is the lower-left corner.
struct Rect {
  Vec2 origin;
  Size size;
  float minX() const { return origin.x; }
  float minY() const { return origin.y; }
  float maxX() const { return origin.x + size.width; }
  float maxY() const { return origin.y + size.height; }
  /// True when `p` lies inside or on an edge.
  bool contains(Vec2 p) const;
};

/// Evenly spaced points on the way from `from` (left out) to `to` (last), each at most `maxStep`
/// from the one before; just `to` when the way is no longer than `maxStep`.
std::vector<Vec2> pointsAlong(Vec2 from, Vec2 to, float maxStep);

/// Distance from `p` to the segment from `a` to `b`.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b);

/// 8-bit RGB tint; white leaves a picture's colours as they are.
struct Color3 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  friend bool operator==(Color3, Color3) = default;
};

/// 8-bit RGBA colour.
struct Color4 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;
  friend bool operator==(Color4, Color4) = default;
};

/// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine identity() { return {}; }
  static Affine translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  /// Rotation by `degrees` clockwise (y pointing up).
  static Affine rotationClockwise(float degrees);

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  /// The transform that applies `rhs` first, then this one.
  Affine operator*(const Affine& rhs) const;
  Affine inverse() const;
  /// Axis-aligned box around `r` transformed.
  Rect applyToRect(const Rect& r) const;
  /// True when the two axes stay perpendicular (no skew), so a plain rotate-and-scale draws it.
  bool hasNoSkew() const;
};

}  // namespace engine

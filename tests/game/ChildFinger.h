// Finger paths as children draw them along a level's road, from one seeded generator: a speed
// that varies, a sideways wobble, corners cut, lifts and a back-track, reported as touch events
// at a chosen number of moves a second (layer units, which are view pixels at 1024 x 768).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace game_test {

/// How a child draws. Ranges are drawn from once per path unless said otherwise.
struct ChildStyle {
  std::string name;
  /// The finger's mean speed, px/s; along the path it swings 25 % either way.
  float slowest;
  float fastest;
  /// Sideways wobble: amplitude in px, and its wavelength along the path in px.
  float wobbleLeast;
  float wobbleMost;
  float wavelengthLeast;
  float wavelengthMost;
  /// Corners are rounded off as far as this from the road's middle, px.
  float cornerCut;
  /// Times the finger lifts, rests and comes down again near where it lifted.
  int lifts;
  float liftSeconds;
  /// Road points gone back over once, a third to two thirds of the way along.
  int backTrackPoints;
};

/// Slower, a small wobble, corners barely cut, one lift, a short back-track.
ChildStyle carefulChild();
/// Fast, a big wobble, corners cut deep, two lifts, a longer back-track.
ChildStyle sloppyChild();

/// One touch event of a finger path.
struct FingerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind;
  double time;
  engine::Vec2 at;
};

/// The road of `level` in road order, from guide 1 to the goal: the shortest trail with every
/// point that lies between two of its steps put back in between.
std::vector<engine::Vec2> roadLine(int level);

/// Where a child drags on `level`: the road and on to the Finish marker.
std::vector<engine::Vec2> childRoad(int level);

/// A child's finger path: the touch events, and the way the finger really went between them.
struct ChildPath {
  std::vector<FingerEvent> events;
  std::vector<engine::Vec2> way;
};

/// A path drawn by `style` along `road`, seeded by `seed`, sampled at `movesPerSecond`: the
/// finger comes down on the road's first point and moves until the road's end.
ChildPath childPath(const std::vector<engine::Vec2>& road, const ChildStyle& style,
                    double movesPerSecond, std::uint64_t seed);

}  // namespace game_test

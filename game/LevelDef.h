// One definition per level: everything the game, the tools and the tests know of a level, and
// the level data's shared parts (guide points, design-space points, the road's measures).
#pragma once

#include <span>
#include <vector>

/// One invisible guide point of a level: a footprint laid on `slot` stands at (x, y), turned
/// `angle` degrees clockwise (0, 90, 180 or 270).
struct GuidePoint {
  int slot;
  float x;
  float y;
  int angle;
};

/// A point in design units of the 1024 x 768 landscape design space, origin bottom-left.
struct LevelPoint {
  float x;
  float y;
};

inline constexpr int kLevelCount = 10;

/// Width of the drawn road in design units; a finger within half of it of a guide point's line
/// is on the road.
inline constexpr float kRoadWidth = 36.0f;

/// Trail footprints closer than this (design units) to a guide point make it taken.
inline constexpr float kOccupancyRadius = 10.0f;

/// A Start or Finish marker: where its anchor (middle of its top edge) stands, in design units,
/// and its angle in degrees clockwise.
struct LevelMarker {
  LevelPoint position;
  int angle;
};

/// How the footprints are drawn: the picture as it is (light) or tinted black (dark, on the
/// light grounds).
enum class FootprintColour { Light, Dark };

/// One level of the game.
struct LevelDef {
  /// 1 to kLevelCount.
  int number;
  /// The guide points a footprint can stand on, written by the level tool from the level's
  /// sketch.
  std::span<const GuidePoint> guidePoints;
  /// The guide slot whose footprint completes the level.
  int goalSlot;
  LevelMarker start;
  LevelMarker finish;
  /// A new footprint's guide point must lie closer than this (design units) to the newest one.
  float stepReach;
  /// The ground picture under the road.
  const char* ground;
  FootprintColour footprints;
};

/// The ten levels, level 1 first.
std::span<const LevelDef> allLevels();

/// The definition of level `number`; null outside 1 to kLevelCount.
const LevelDef* levelDef(int number);

/// The guide-point table sketched for `level` (1 to kLevelCount); empty for any other level.
/// The level tool writes these tables into LevelGuidePoints.cpp from the sketches in
/// assets/levels/.
std::span<const GuidePoint> sketchedGuidePoints(int level);

/// The shortest chain of guide slots of `level` from `start` to `goal`, both included, each
/// closer than the level's step reach to the one before; empty when there is none.
std::vector<int> shortestTrail(int level, int goal, int start = 1);

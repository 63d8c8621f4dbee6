// The ten levels: per-level marker tables and guide-point tables. Plain data shared by the game,
// the level tool, the level checker and the art generator.
#pragma once

#include <array>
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

/// Per level (element L - 1 for level L): the goal guide slot.
extern const std::array<int, kLevelCount> kStepCounts;
/// Per level: where the Start marker's anchor (middle of its top edge) stands.
extern const std::array<LevelPoint, kLevelCount> kStartPositions;
/// Per level: the Start marker's angle in degrees.
extern const std::array<int, kLevelCount> kStartRotations;
/// Per level: where the Finish marker's anchor stands.
extern const std::array<LevelPoint, kLevelCount> kFinishPositions;
/// Per level: the Finish marker's angle in degrees.
extern const std::array<int, kLevelCount> kFinishRotations;

/// The guide-point table of `level` (1 to 10); empty for any other level.
std::span<const GuidePoint> guidePointsOfLevel(int level);

/// How far a footprint may step on `level`: a new footprint's guide point must lie closer than
/// this (in design units) to the newest laid footprint. 60 on levels 3, 4, 5, 9 and 10, else 50.
float stepReachOfLevel(int level);

/// The shortest chain of guide slots of `level` from `start` to `goal`, both included, each
/// closer than the level's step reach to the one before; empty when there is none.
std::vector<int> shortestTrail(int level, int goal, int start = 1);

/// Width of the drawn road in design units; a finger within half of it of a guide point's line
/// is on the road.
inline constexpr float kRoadWidth = 36.0f;

/// Trail footprints closer than this (design units) to a guide point make it taken.
inline constexpr float kOccupancyRadius = 10.0f;

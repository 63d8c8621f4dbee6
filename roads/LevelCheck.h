// Proves the properties that make a guide-point table a playable level, and measures it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "LevelDef.h"
#include "LevelSummary.h"

/// One broken rule: the slots involved and what is wrong with them.
struct LevelFault {
  std::vector<int> slots;
  std::string rule;
};

/// Measurements of a level's road. Neighbours are the consecutive points of a road: pairs within
/// the step reach with no third point nearer to both (the road's skeleton).
struct LevelStats {
  int points = 0;
  int deadEnds = 0;
  int branches = 0;
  /// Footprints on the shortest trail from slot 1 to the goal, both included; 0 when unreachable.
  int trailFootprints = 0;
  float minNeighbour = 0;
  float maxNeighbour = 0;
  float medianNeighbour = 0;
  /// Percentage of neighbour pairs that stand 27 to 44 units apart.
  float spacedPercent = 0;
  /// Largest distance between the two neighbours of a point that form a turn; 0 without turns.
  float widestCorner = 0;
};

struct LevelCheckResult {
  LevelStats stats;
  std::vector<LevelFault> faults;
};

/// Share of neighbour pairs that must stand 27 to 44 units apart on authored levels, in percent.
inline constexpr float kSpacedPercentRequired = 90.0f;
/// A finger cutting a corner over the point before it takes that footprint back and lays it again;
/// the point after the corner must then still be this much closer than the step reach.
inline constexpr float kCornerCutMargin = 4.0f;
/// Points of different roads must stay at least this far apart (design units): a footprint's tap
/// box is about 48 units wide.
inline constexpr float kRoadClearance = 60.0f;

/// Authored and drawn roads keep inside this play area (design units) so the footprints and
/// markers stay inside the picture.
inline constexpr float kPlayLeft = 30.0f;
inline constexpr float kPlayRight = 994.0f;
inline constexpr float kPlayBottom = 60.0f;
inline constexpr float kPlayTop = 740.0f;
/// The settings button covers the top-left corner: left of kSettingsRight, above kSettingsBottom.
inline constexpr float kSettingsRight = 110.0f;
inline constexpr float kSettingsBottom = 660.0f;

/// Checks `points` against `summary` and the playability rules (among them that a finger on the
/// road steps over no point); authored levels also against the authoring rules (play area,
/// spacing, walking angles, shuffled numbers, corners that can be cut).
LevelCheckResult checkLevel(const LevelSummary& summary, std::span<const GuidePoint> points);

/// One line describing the measurements of `level`.
std::string describeLevel(int level, const LevelStats& stats);

/// One line naming the level, the slots and the broken rule.
std::string describeFault(int level, const LevelFault& fault);

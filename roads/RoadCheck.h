// The level checker's rules for a road as it is drawn, cheap enough for every finger move, each
// broken rule with where it is broken (the parts of the road to paint red).
#pragma once

#include <cstddef>
#include <vector>

#include "DrawnRoad.h"

/// Part of a stroke: its points `from` to `to` (the same for one point) and the line between.
struct RoadPlace {
  std::size_t stroke;
  std::size_t from;
  std::size_t to;
  friend bool operator==(const RoadPlace&, const RoadPlace&) = default;
};

/// One broken rule and the parts of the road that break it.
struct RoadFault {
  enum class Kind {
    /// Two parts of the road come closer than the road clearance (the places: both parts).
    TooClose,
    /// The road leaves the play area.
    OffBoard,
    /// The road enters the settings corner.
    SettingsCorner,
    /// The road from Start to Finish is shorter than kShortestRoad, or a stroke has one point.
    TooShort,
    /// The road is longer than a level's guide slots can cover.
    TooLong,
    /// A stroke after the first starts neither on the road's end nor on the road.
    StartsInGrass,
    /// The Finish the grown-up put is not on the road.
    FinishOffRoad,
    /// The laid-out level breaks one of the checker's rules on guide points (a loop, a step a
    /// finger cannot take); the places are the parts nearest the points involved.
    Unplayable,
  };
  Kind kind;
  std::vector<RoadPlace> places;
};

/// A later stroke's start counts as on the road within this distance of it (design units):
/// half the road's width.
inline constexpr float kJoinReach = 18.0f;
/// The road from Start to Finish is at least this long (design units).
inline constexpr float kShortestRoad = 200.0f;
/// All strokes together are at most this long: a level's guide slots at the level tool's
/// spacing, with room to spare.
inline constexpr float kLongestRoad = 5400.0f;
/// Parts of the road this far apart along it may come as close as they like.
inline constexpr float kCloseAlongRoad = 110.0f;

/// The faults of `road`; none when it can be built into a level.
std::vector<RoadFault> checkDrawnRoad(const DrawnRoad& road);

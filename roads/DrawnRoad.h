// A road a grown-up drew on the board: what is kept, coded and shared of it. The guide points,
// markers and pictures of its level are built from it again wherever it is opened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "LevelDef.h"

/// The grounds a drawn road can lie on, in the order the corner offers them. The numbers are
/// stored in kept records and road codes: never renumber one.
enum class RoadGround : std::uint8_t { Meadow = 0, Farm = 1, Autumn = 2, Winter = 3 };

inline constexpr std::size_t kRoadGroundCount = 4;

/// The ground picture under a road on `ground`, as the built levels name them.
inline constexpr std::array<const char*, kRoadGroundCount> kRoadGroundPictures = {
    "Level12background.png", "Level345background.png", "Level678background.png",
    "Level910background.png"};

/// One stroke of the road, simplified, in design units.
using RoadStroke = std::vector<LevelPoint>;

/// A drawn road. The first stroke begins at the Start; each later one begins on the end of an
/// earlier stroke or on one (a junction), so roads branch as the built levels do.
struct DrawnRoad {
  RoadGround ground = RoadGround::Meadow;
  std::vector<RoadStroke> strokes;
  /// Where the grown-up put the Finish; none: at the end of the longest branch.
  std::optional<LevelPoint> finish;
};

/// Limits every drawn road keeps; whatever reads a road from outside (a record, a code, a file)
/// refuses one beyond them before building anything.
inline constexpr std::size_t kMaxRoadStrokes = 16;
inline constexpr std::size_t kMaxStrokePoints = 64;
/// Kept roads on one device.
inline constexpr std::size_t kMaxKeptRoads = 12;

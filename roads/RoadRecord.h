// The kept record of a drawn road: its ground, its simplified line, the guide points and markers
// of its level; the pictures are drawn again when it is opened. A small versioned binary file
// with a checksum, read with every limit checked.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "DrawnRoad.h"
#include "LevelDef.h"

struct RoadRecord {
  DrawnRoad road;
  /// The level's guide points, sorted by slot (1 to the goal slot, which is the highest).
  std::vector<GuidePoint> guidePoints;
  LevelMarker start;
  LevelMarker finish;

  /// The format written now; readers refuse any other.
  static constexpr std::uint8_t kVersion = 1;
  /// A record is never larger than this.
  static constexpr std::size_t kMaxBytes = 4096;
  /// Guide points of a kept road at most: the trail's slots.
  static constexpr std::size_t kMaxGuidePoints = 190;
  /// Positions are kept on a grid of this many steps per design unit.
  static constexpr float kGrid = 64.0f;

  /// `point` moved to the nearest place a record can keep exactly.
  static LevelPoint onGrid(LevelPoint point) {
    return {std::round(point.x * kGrid) / kGrid, std::round(point.y * kGrid) / kGrid};
  }

  /// The record's bytes; none when it breaks a limit or does not fit kMaxBytes.
  std::optional<std::vector<std::uint8_t>> encode() const;
};

/// What reading a record found: the record, or why it was refused.
struct RoadRecordRead {
  std::optional<RoadRecord> record;
  std::string error;
};

/// Reads a record, checking its version, checksum, sizes, every limit and that every position
/// lies on the board; never reads past `bytes`.
RoadRecordRead decodeRoadRecord(std::span<const std::uint8_t> bytes);

// .footprints files: one road or all the kept roads, carried on a USB stick or sent as a file.
// Text, a line each: "footprint-trails roads VERSION", "count N", then N road codes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DrawnRoad.h"
#include "RoadCode.h"

namespace sharing {

/// The file name's ending.
inline constexpr std::string_view kFootprintsExtension = ".footprints";
/// The first line, before the format's version.
inline constexpr std::string_view kFootprintsMagic = "footprint-trails roads ";
/// The format's version written; a file of another is refused.
inline constexpr int kFootprintsVersion = 1;
/// Roads one file may hold: all the kept roads of one device.
inline constexpr std::size_t kMaxFootprintsRoads = kMaxKeptRoads;
/// The largest file read: the header and the longest codes, each with a CR LF.
inline constexpr std::size_t kMaxFootprintsBytes =
    64 + kMaxFootprintsRoads * (kMaxRoadCodeLength + 2);

/// Why a file gave no roads.
enum class FootprintsError {
  None,
  /// Missing, a folder, or unreadable.
  Unreadable,
  /// Its first lines are not a .footprints header, or it has lines after its last road.
  NotAFootprintsFile,
  /// A format version this game does not know.
  WrongVersion,
  /// Larger than any such file, or more roads than one may hold.
  Oversized,
  /// Fewer roads than its count says.
  Truncated,
  /// A line's road code was refused (roadError says why).
  BadRoad,
};

/// The roads of a file: all of them, or none and the fault.
struct FootprintsRead {
  std::vector<DrawnRoad> roads;
  FootprintsError error = FootprintsError::None;
  /// The line at fault, from 1; 0 when the fault is the whole file's.
  std::size_t line = 0;
  /// Why that line's code was refused (BadRoad).
  RoadCodeError roadError = RoadCodeError::None;
};

/// The file holding `roads` in order; nothing when there are none, more than
/// kMaxFootprintsRoads, or one a code cannot hold.
std::optional<std::string> writeFootprints(const std::vector<DrawnRoad>& roads);

/// The roads of a file's `text` (lines end in LF or CR LF; the last may end without). Every code
/// is decoded and checked before any road is given.
FootprintsRead parseFootprints(std::string_view text);

/// parseFootprints of the file at `path`, read only when it is no larger than any such file.
FootprintsRead readFootprintsFile(const std::string& path);

/// The fault of `read` as one line ("line 3: the road code has a wrong checksum ..."); empty when
/// it has none.
std::string describeFootprintsFault(const FootprintsRead& read);

}  // namespace sharing

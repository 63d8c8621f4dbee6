// Road codes: a drawn road as a short, URL-safe text that travels in a link, a QR code or a
// file. A code is base64url of: a version byte, then what that version holds. Version 1: the
// length of the rest, the ground and whether a Finish is given, the strokes (their points on a
// grid of kRoadCodeGrid design units, each the step from the one before), the Finish, and a
// CRC-32 of everything before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "DrawnRoad.h"

namespace sharing {

/// Why a text is not a road the game can open, or a road not one a code can hold.
enum class RoadCodeError {
  None,
  /// Not a road code at all: empty, characters a code never has, or parts no version writes.
  NotACode,
  /// A version this game does not know (a newer game's code).
  WrongVersion,
  /// Its checksum does not match what it holds: a character changed on the way.
  BadChecksum,
  /// It ends before what it says it holds: cut off on the way.
  Truncated,
  /// More strokes or points than a drawn road keeps, or longer than any code can be.
  Oversized,
  /// A point or the Finish off the 1024 x 768 board.
  OffTheBoard,
};

/// The version new codes are written in; every older one still decodes.
inline constexpr std::uint8_t kRoadCodeVersion = 1;
/// Design units between neighbouring points of the grid a code's points lie on.
inline constexpr int kRoadCodeGrid = 2;
/// The board a code's points lie on, in design units (origin bottom-left).
inline constexpr float kBoardWidth = 1024;
inline constexpr float kBoardHeight = 768;
/// The longest text a code of a road within the limits can be; a longer one is refused unread.
inline constexpr std::size_t kMaxRoadCodeLength = 5500;

/// A decoded road, or why there is none.
struct DecodedRoad {
  std::optional<DrawnRoad> road;
  RoadCodeError error = RoadCodeError::None;
};

/// Why a code cannot hold `road`, or None: no strokes or a stroke of fewer than two points
/// (NotACode), more strokes or points than the limits (Oversized), a point or the Finish off
/// the board or not a number (OffTheBoard).
RoadCodeError checkCodableRoad(const DrawnRoad& road);

/// The code of `road` in the newest version, its points moved to the nearest grid point;
/// nothing when checkCodableRoad refuses it.
std::optional<std::string> encodeRoadCode(const DrawnRoad& road);

/// The road of `code`. Its length, characters, version, checksum and every limit are checked
/// before anything is built; only a code its own version would write back exactly is taken,
/// so code, road, code gives the same code.
DecodedRoad decodeRoadCode(std::string_view code);

/// What went wrong, worded to follow "the road code": "has a wrong checksum".
const char* describeRoadCodeError(RoadCodeError error);

}  // namespace sharing

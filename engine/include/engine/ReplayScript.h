// Replay scripts: the scripted input of a headless run, one event a line.
//
//   # a comment; blank lines are skipped
//   0.5 down 512 384        finger down at pixel (512, 384) of the window, origin top-left
//   0.6 move 530 384
//   0.7 up 530 384
//   0.8 down 100 700 1      a second finger, numbered 1 (a finger without a number is 0)
//   1 key back              the Back key is released
//   2 background            the app goes to the background
//   3 foreground            and comes back
//   4 screenshot shot.png   the window's pixels as a PNG
//   4 dump scene.json       the running scene tree as JSON
//   5 quit                  ends the run
//
// The first word is the time in seconds of game time (digits with an optional fraction,
// non-negative, never earlier than the line before). A `#` that starts a word begins a comment
// that runs to the end of the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

struct ReplayEvent {
  enum class Kind { Down, Move, Up, KeyBack, Background, Foreground, Screenshot, Dump, Quit };
  /// Seconds of game time.
  double time = 0;
  Kind kind = Kind::Quit;
  /// Pixels of the window, origin top-left (touch events only).
  Vec2 position;
  /// Which finger, 0 to ReplayLimits::kMaxFinger (touch events only).
  int finger = 0;
  /// The output file (screenshot and dump only), as written in the script.
  std::string file;
  /// 1-based line of the script.
  int line = 0;
};

struct ReplayScript {
  std::vector<ReplayEvent> events;
};

/// What parsing gave: the script, or the first malformed line and what is wrong with it.
struct ReplayParseResult {
  bool ok = false;
  ReplayScript script;
  /// 1-based line of the error (0 when the whole text is refused, e.g. too large).
  int errorLine = 0;
  /// A sentence saying what is wrong, without the line number.
  std::string error;
};

/// Limits that keep a hostile or broken script from costing much.
struct ReplayLimits {
  static constexpr std::size_t kMaxTextBytes = 16u << 20;
  static constexpr std::size_t kMaxLineBytes = 4096;
  static constexpr std::size_t kMaxEvents = 250000;
  /// Latest event time in seconds (one hour of play).
  static constexpr double kMaxTime = 3600;
  /// Largest coordinate magnitude in view pixels.
  static constexpr double kMaxCoordinate = 1000000;
  /// Highest finger number (ten fingers).
  static constexpr int kMaxFinger = 9;
  /// Most screenshots and most dumps one script may ask for.
  static constexpr std::size_t kMaxScreenshots = 1000;
  static constexpr std::size_t kMaxDumps = 1000;
  /// Most pixels all of a script's screenshots may hold together (128 of the largest; each is
  /// at most kMaxPicturePixels).
  static constexpr double kMaxPixelsWritten = 1u << 30;
};

/// Parses a whole script whose screenshots are of a view of `viewPixels` (empty: their pixels
/// are not counted). Stops at the first malformed line, or the first output past the limits.
ReplayParseResult parseReplayScript(std::string_view text, Size viewPixels = {});

}  // namespace engine

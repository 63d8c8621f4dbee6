// The replay script of a soak session, kept as text while it runs: the same events, at the same
// frames, as the launcher's headless runner will play them back.
#pragma once

#include <string>

#include "engine/Geometry.h"

namespace monkey {

/// One event the soak sends; the view point only for touches.
struct Event {
  enum class Kind { Down, Move, Up, Back, Background, Foreground };
  Kind kind = Kind::Down;
  /// View pixels, origin top-left.
  engine::Vec2 view;
  /// Frames stepped after the event before the next one (0: the next one comes in this frame).
  int gap = 1;
};

/// The start of frame `frame` written so that the runner handles an event of that time just
/// before that frame's update, and never a frame earlier.
std::string frameTime(long frame);

/// Rounds a view coordinate to what the script can say (two decimals), as the runner will read
/// it back, so the soak and its replay feed the game the same numbers.
float scriptCoordinate(float value);

class Script {
 public:
  /// Forgets the events and starts a new script under a comment header.
  void restart(const std::string& header);
  /// Appends `event`, handled before the update of frame `frame`.
  void add(const Event& event, long frame);
  /// Appends a comment line.
  void comment(const std::string& text);
  /// Appends a dump of the running scene at `frame` to `file`, then the end of the run.
  void dumpAndQuit(long frame, const std::string& file);
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace monkey

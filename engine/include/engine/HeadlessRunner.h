// Runs an application without a window: fixed 1/60 s steps from time 0, input from a replay
// script, drawing only when a screenshot is due or the stage has work for the next draw.
#pragma once

#include <string>

#include "engine/ReplayScript.h"

namespace engine {

class Application;

/// How a headless run ended.
struct HeadlessResult {
  /// False when an output file could not be written (`error` says which) or nothing could draw.
  bool ok = true;
  std::string error;
  /// Frames stepped and frames drawn.
  long frames = 0;
  long draws = 0;
};

class HeadlessRunner {
 public:
  /// Length of one frame in seconds of game time.
  static constexpr double kFrameSeconds = 1.0 / 60.0;
  /// After the last event the run goes on this long (seconds), so that what the last event
  /// started (a press animation, a picture saved at the next frame) is done before it ends.
  static constexpr double kSettleSeconds = 0.5;

  /// Drives `app`, which has launched already, through the Stage.
  explicit HeadlessRunner(Application& app) : app_(app) {}

  /// Plays `script`: an event at time T is handled before the update of the first frame that
  /// starts at or after T (frame k starts at k/60 s). Script time keeps counting while the app
  /// is in the background, like real time would. Ends at a quit event, at requestQuit(), or
  /// kSettleSeconds after the last event. Relative output paths are relative to the working
  /// directory.
  HeadlessResult run(const ReplayScript& script);
  /// Ends the run before the next event or frame (the exit dialog's "yes").
  void requestQuit() { quit_ = true; }

 private:
  bool handle(const ReplayEvent& event, HeadlessResult& result);
  bool screenshot(const ReplayEvent& event, HeadlessResult& result);
  bool dump(const ReplayEvent& event, HeadlessResult& result);

  Application& app_;
  bool quit_ = false;
};

}  // namespace engine

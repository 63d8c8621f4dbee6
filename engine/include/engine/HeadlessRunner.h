// Runs an application without a window: fixed 1/60 s steps from time 0, input from a replay
// script, drawing only when a screenshot is due or the stage has work for the next draw.
#pragma once

#include <atomic>
#include <string>

#include "engine/AppLoop.h"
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
  /// Frames a second of game time, and the length of one.
  static constexpr int kFramesPerSecond = 60;
  static constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;
  /// After the last event the run goes on this long (seconds), so that what the last event
  /// started (a press animation, a picture saved at the next frame) is done before it ends.
  static constexpr double kSettleSeconds = 0.5;

  /// Drives `app`, which has launched already, through the Stage.
  explicit HeadlessRunner(Application& app) : app_(app) {}

  /// Plays `script` through an AppLoop whose clock is the script's time, so touches, pauses and
  /// background calls follow the same rules as in a window: an event at time T is handled
  /// before the update of the first frame that starts at or after T (frame k starts at k/60 s).
  /// Script time keeps counting while the app is in the background, like real time would, and
  /// a finger held into the background is cancelled there. Ends at a quit event, at
  /// requestQuit(), or kSettleSeconds after the last event. Relative output paths are relative
  /// to the working directory.
  HeadlessResult run(const ReplayScript& script);
  /// Ends the run before the next event or frame (the exit dialog's "yes"); safe to call from a
  /// signal handler.
  void requestQuit() { quit_.store(true, std::memory_order_relaxed); }

 private:
  bool handle(const ReplayEvent& event, AppLoop& loop, AppLoop::Ticks now, HeadlessResult& result);
  bool screenshot(const ReplayEvent& event, HeadlessResult& result);
  bool dump(const ReplayEvent& event, HeadlessResult& result);

  Application& app_;
  std::atomic<bool> quit_{false};
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace engine

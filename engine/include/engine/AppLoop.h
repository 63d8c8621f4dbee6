// The application loop every platform shares. A platform feeds it its events and its clock and
// presents the frames; the loop turns them into game time, touches and the application's
// background and foreground calls, so every platform paces, pauses and touches alike.
#pragma once

#include <cstdint>

#include "engine/Geometry.h"
#include "engine/Input.h"

namespace engine {

class Application;

/// How a platform drives it: every event as it comes, each with the clock's reading at that
/// moment, and frame() once per frame. A platform with a blocking loop sleeps on its events
/// until nextFrameAt() and, while isPaused(), until the next event; a callback-driven one calls
/// frame() from its animation-frame callback with that callback's time. Drawing is the
/// platform's: after frame() it draws the stage (or, headless, only when the stage wants it).
///
/// Time. Game time is the clock's time while the stage's loop runs, in steps of at most
/// kMaxStepSeconds (a clock that goes back counts as no time). The time between the stage's
/// loop stopping and starting again is not counted, however long; the first frame after a
/// start counts only the time from the frame before the stop to the stop, and from the start
/// on. While the loop is stopped a frame passes no time and only lets a scene asked for swap in.
///
/// Touches. One finger at a time: a down while a finger is held is ignored, and so are moves
/// and ups with no finger down. Going to the background cancels a held finger (listeners get
/// onCancelled at its last position) before the application hears of the background, as a
/// tablet does; that finger's later moves and its up are ignored, so it never lands as a tap.
/// A finger that goes down in the background is an ordinary touch.
///
/// Background and foreground. Once per change: a background while in the background, and a
/// foreground while in the foreground, are ignored.
class AppLoop {
 public:
  /// A reading of the platform's steady clock.
  using Ticks = std::int64_t;

  /// Longest step of game time, in seconds: a stall (a dragged window, a debugger) must not
  /// make the game jump.
  static constexpr double kMaxStepSeconds = 0.1;

  /// Drives `app`, which has launched already, through the Stage, with a clock of
  /// `ticksPerSecond` (positive) ticks a second that reads `now` at the start.
  AppLoop(Application& app, Ticks ticksPerSecond, Ticks now);

  /// The finger, in view pixels (origin top-left).
  void fingerDown(Vec2 viewPixels, Ticks now);
  void fingerMoved(Vec2 viewPixels, Ticks now);
  void fingerUp(Vec2 viewPixels, Ticks now);
  /// The platform took the finger away (a cancelled touch): listeners get onCancelled at its
  /// last position, never a tap.
  void fingerCancelled(Ticks now);
  void keyReleased(KeyCode key, Ticks now);
  /// The app went away (minimised, focus lost, switched from) or is coming back.
  void enterBackground(Ticks now);
  void enterForeground(Ticks now);

  /// One frame at `now`: steps the stage by the game time since the last frame.
  void frame(Ticks now);
  /// When the next frame is due: one frame interval after the last, or one after `now` when
  /// the loop has fallen behind (the rhythm starts again rather than rushing to catch up).
  Ticks nextFrameAt() const { return nextFrame_; }
  /// True while the stage's loop is stopped: frames pass no time and draw nothing.
  bool isPaused() const;
  bool inBackground() const { return inBackground_; }
  bool isFingerDown() const { return fingerDown_; }

 private:
  /// Sees whether the stage's loop stopped or started since the last look.
  void notice(Ticks now);
  void pace(Ticks now);

  Application& app_;
  Ticks ticksPerSecond_;
  /// Game time runs from here while the stage's loop runs.
  Ticks countedFrom_;
  /// Ticks counted before the loop stopped, not yet stepped.
  Ticks carried_ = 0;
  Ticks nextFrame_;
  bool running_;
  bool inBackground_ = false;
  bool fingerDown_ = false;
  Vec2 lastTouch_;
};

}  // namespace engine

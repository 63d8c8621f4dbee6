// The application loop every platform shares. A platform feeds it its events and its clock and
// presents the frames; the loop turns them into game time, touches and the application's
// background and foreground calls, so every platform paces, pauses and touches alike.
#pragma once

#include <cstdint>
#include <vector>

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
/// Touches. Each finger by the platform's number for it (the mouse is finger 0): a down of a
/// finger already held is ignored, and so are moves and ups of a finger not down. Every finger
/// reaches the stage, whose single-finger listeners hear only the first one down. Going to the
/// background cancels every held finger (listeners get onCancelled at its last position) before
/// the application hears of the background, as a tablet does; their later moves and ups are
/// ignored, so none lands as a tap. A finger that goes down in the background is an ordinary
/// touch.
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

  /// A finger, in view pixels (origin top-left).
  void fingerDown(Vec2 viewPixels, Ticks now, int finger = 0);
  void fingerMoved(Vec2 viewPixels, Ticks now, int finger = 0);
  void fingerUp(Vec2 viewPixels, Ticks now, int finger = 0);
  /// The platform took the finger away (a cancelled touch): listeners get onCancelled at its
  /// last position, never a tap.
  void fingerCancelled(Ticks now, int finger = 0);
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
  /// True while any finger is down.
  bool isFingerDown() const { return !fingers_.empty(); }

 private:
  /// Sees whether the stage's loop stopped or started since the last look.
  void notice(Ticks now);
  void pace(Ticks now);
  /// A finger down and where it was last.
  struct HeldFinger {
    int finger;
    Vec2 last;
  };
  /// The finger held as `finger`, or null.
  HeldFinger* held(int finger);
  void forget(int finger);

  Application& app_;
  Ticks ticksPerSecond_;
  /// Game time runs from here while the stage's loop runs.
  Ticks countedFrom_;
  /// Ticks counted before the loop stopped, not yet stepped.
  Ticks carried_ = 0;
  Ticks nextFrame_;
  bool running_;
  bool inBackground_ = false;
  std::vector<HeldFinger> fingers_;
};

}  // namespace engine

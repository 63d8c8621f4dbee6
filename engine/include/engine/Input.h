// Touch and key listeners. Listeners belong to a node; a touch is offered to the listeners of the
// running scene in scene-graph priority order (what draws on top first).
#pragma once

#include <functional>

#include "engine/Geometry.h"

namespace engine {

/// One finger. Locations are in view pixels, origin at the top-left of the view.
struct Touch {
  /// The finger, as the platform numbers the fingers held at once (the mouse is 0).
  int id = 0;
  Vec2 viewLocation;
  /// Where the finger first went down, in view pixels.
  Vec2 startViewLocation;
};

/// A touch listener: the listener whose `onBegan` returns true claims the touch and gets its
/// moves and its end; with swallowing on, listeners below it never see that touch. It is
/// single-finger unless it asks for every finger: it is offered only a finger that goes down
/// while no finger it could hear is held, so what is written for one finger never sees two.
class TouchListener {
 public:
  /// Offered a new touch; true claims it.
  std::function<bool(const Touch&)> onBegan;
  /// The moves, end or cancellation of a claimed touch.
  std::function<void(const Touch&)> onMoved;
  std::function<void(const Touch&)> onEnded;
  std::function<void(const Touch&)> onCancelled;

  /// With swallowing on, a touch this listener claims is offered to no listener below it.
  void setSwallowTouches(bool swallow) { swallow_ = swallow; }
  bool swallowsTouches() const { return swallow_; }
  /// A disabled listener is skipped; a touch it already claimed still ends normally.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  /// With every finger on, each finger that goes down is offered and claimed on its own, told
  /// apart by Touch::id; swallowing then keeps it from every-finger listeners below.
  void setEveryFinger(bool every) { everyFinger_ = every; }
  bool hearsEveryFinger() const { return everyFinger_; }

 private:
  bool swallow_ = false;
  bool enabled_ = true;
  bool everyFinger_ = false;
};

enum class KeyCode {
  Back,   ///< Escape on the desktop, the Back key on Android.
  Other,  ///< Any other key.
};

/// A key listener: every registered, enabled listener of the running scene hears every release.
class KeyListener {
 public:
  /// Hears every released key.
  std::function<void(KeyCode)> onReleased;

  /// A disabled listener hears nothing.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

 private:
  bool enabled_ = true;
};

}  // namespace engine

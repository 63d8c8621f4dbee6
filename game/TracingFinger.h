// Which of the fingers on the board the trail follows. A child's other hand often rests on the
// tablet's edge before the tracing finger comes down, and a palm may land later anywhere: the
// trail follows the finger that comes down where the trail stands, whichever touch that is.
#pragma once

#include <optional>
#include <vector>

#include "engine/Geometry.h"

class TracingFinger {
 public:
  /// How far (design units) a finger may drift from where it landed and still be resting.
  static constexpr float kRestingDrift = 8;

  /// A finger came down at `point`; `atTrailHead` whether that is where the trail can go on
  /// from (its newest footprint, or the Start on a fresh board). True when the trail now
  /// follows it: it lands at the trail's head and the finger followed so far (if any) is
  /// resting, or it lands anywhere with no other finger on the board.
  bool down(int finger, engine::Vec2 point, bool atTrailHead);
  /// A finger moved to `point`; true when it is the one the trail follows.
  bool moved(int finger, engine::Vec2 point);
  /// A finger lifted or was taken away; true when it was the one the trail follows (no other
  /// finger takes its place until one comes down).
  bool up(int finger);
  /// The finger the trail follows, if any.
  std::optional<int> follows() const { return followed_; }

 private:
  struct Finger {
    int id;
    engine::Vec2 landed;
    bool moved;
  };
  Finger* find(int finger);
  bool isResting(int finger);

  std::vector<Finger> fingers_;
  std::optional<int> followed_;
};

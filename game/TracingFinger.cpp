#include "TracingFinger.h"

#include <algorithm>

bool TracingFinger::down(int finger, engine::Vec2 point, bool atTrailHead) {
  // The platform never sends a down twice; a stray one starts the finger afresh.
  up(finger);
  const bool alone = fingers_.empty();
  fingers_.push_back({finger, point, false});
  // A finger already followed is among those on the board, so one alone takes nothing over.
  if (alone || (atTrailHead && (!followed_ || isResting(*followed_)))) followed_ = finger;
  return followed_ == finger;
}

bool TracingFinger::moved(int finger, engine::Vec2 point) {
  Finger* f = find(finger);
  if (!f) return false;
  if (f->landed.distance(point) > kRestingDrift) f->moved = true;
  return followed_ == finger;
}

bool TracingFinger::up(int finger) {
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                [finger](const Finger& f) { return f.id == finger; }),
                 fingers_.end());
  if (followed_ != finger) return false;
  followed_.reset();
  return true;
}

TracingFinger::Finger* TracingFinger::find(int finger) {
  for (Finger& f : fingers_) {
    if (f.id == finger) return &f;
  }
  return nullptr;
}

bool TracingFinger::isResting(int finger) {
  const Finger* f = find(finger);
  return f && !f->moved;
}

#include "engine/AppLoop.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Stage.h"

namespace engine {

AppLoop::AppLoop(Application& app, Ticks ticksPerSecond, Ticks now)
    : app_(app),
      ticksPerSecond_(ticksPerSecond),
      countedFrom_(now),
      nextFrame_(now),
      running_(Stage::instance().isLoopRunning()) {}

void AppLoop::fingerDown(Vec2 viewPixels, Ticks now, int finger) {
  if (!held(finger)) {
    fingers_.push_back({finger, viewPixels});
    Stage::instance().touchBegan(viewPixels, finger);
  }
  notice(now);
}

void AppLoop::fingerMoved(Vec2 viewPixels, Ticks now, int finger) {
  if (HeldFinger* f = held(finger)) {
    f->last = viewPixels;
    Stage::instance().touchMoved(viewPixels, finger);
  }
  notice(now);
}

void AppLoop::fingerUp(Vec2 viewPixels, Ticks now, int finger) {
  if (held(finger)) {
    forget(finger);
    Stage::instance().touchEnded(viewPixels, finger);
  }
  notice(now);
}

void AppLoop::fingerCancelled(Ticks now, int finger) {
  if (HeldFinger* f = held(finger)) {
    const Vec2 last = f->last;
    forget(finger);
    Stage::instance().touchCancelled(last, finger);
  }
  notice(now);
}

AppLoop::HeldFinger* AppLoop::held(int finger) {
  for (HeldFinger& f : fingers_) {
    if (f.finger == finger) return &f;
  }
  return nullptr;
}

void AppLoop::forget(int finger) {
  fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                [finger](const HeldFinger& f) { return f.finger == finger; }),
                 fingers_.end());
}

void AppLoop::keyReleased(KeyCode key, Ticks now) {
  Stage::instance().keyReleased(key);
  notice(now);
}

void AppLoop::enterBackground(Ticks now) {
  if (!inBackground_) {
    inBackground_ = true;
    // A finger cannot stay down while the app is away.
    while (!fingers_.empty()) fingerCancelled(now, fingers_.front().finger);
    app_.enteredBackground();
  }
  notice(now);
}

void AppLoop::enterForeground(Ticks now) {
  if (inBackground_) {
    inBackground_ = false;
    app_.enteringForeground();
  }
  notice(now);
}

void AppLoop::frame(Ticks now) {
  Stage& stage = Stage::instance();
  notice(now);
  if (!running_) {
    stage.step(0);
    notice(now);
    return;
  }
  const Ticks elapsed = carried_ + std::max<Ticks>(0, now - countedFrom_);
  carried_ = 0;
  countedFrom_ = now;
  const double seconds = static_cast<double>(elapsed) / static_cast<double>(ticksPerSecond_);
  stage.step(static_cast<float>(std::min(seconds, kMaxStepSeconds)));
  pace(now);
  notice(now);
}

bool AppLoop::isPaused() const {
  return !Stage::instance().isLoopRunning();
}

void AppLoop::notice(Ticks now) {
  const bool running = Stage::instance().isLoopRunning();
  if (running == running_) return;
  running_ = running;
  if (running) {
    // The time spent stopped is not game time, and the frame rhythm starts again from here.
    countedFrom_ = now;
    nextFrame_ = now;
  } else {
    carried_ += std::max<Ticks>(0, now - countedFrom_);
  }
}

void AppLoop::pace(Ticks now) {
  const auto interval =
      static_cast<Ticks>(Stage::instance().frameInterval() * static_cast<double>(ticksPerSecond_));
  nextFrame_ += interval;
  // Fallen behind: start the rhythm again rather than rushing frames to catch up.
  if (nextFrame_ < now) nextFrame_ = now + interval;
}

}  // namespace engine

// What every screen shares: a layer that claims every touch offered to it, keeps where the last
// one was in its own coordinates and can stop listening. The board, which follows the finger,
// brings moves and ends of its own.
#pragma once

#include "engine/Input.h"
#include "engine/Node.h"

class ScreenLayer : public engine::Layer {
 public:
  /// Keeps the touch's point; a screen acts on taps only, when a touch begins.
  void onTouchMoved(const engine::Touch& touch);
  /// Keeps the touch's point.
  void onTouchEnded(const engine::Touch& touch);
  /// Enables / disables touchListener.
  void setTouchOn();
  void setTouchOff();

  /// Where the last touch was, in this layer's coordinates (design units).
  engine::Vec2 touchPoint;
  /// The screen's own swallowing listener, registered by its init().
  engine::TouchListener* touchListener = nullptr;
};

// What every screen shares: a layer that claims every touch offered to it, keeps where the last
// one was in its own coordinates and can stop listening (the board, which follows the finger,
// brings moves and ends of its own); and what every screen and overlay builds the same way: its
// layer, the scene holding it, its listeners and the layer point of a touch.
#pragma once

#include <memory>
#include <utility>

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

/// A new `T` built by its init(), or null when building fails.
template <class T>
std::shared_ptr<T> createLayer() {
  auto layer = std::make_shared<T>();
  if (!layer->init()) return nullptr;
  return layer;
}

/// Registers on `screen` a swallowing touch listener bound to its onTouchBegan, onTouchMoved and
/// onTouchEnded, kept in its touchListener, and a key listener bound to its onKeyReleased.
template <class T>
void registerScreenListeners(T& screen) {
  auto touch = std::make_unique<engine::TouchListener>();
  touch->setSwallowTouches(true);
  touch->onBegan = [&screen](const engine::Touch& t) { return screen.onTouchBegan(t); };
  touch->onMoved = [&screen](const engine::Touch& t) { screen.onTouchMoved(t); };
  touch->onEnded = [&screen](const engine::Touch& t) { screen.onTouchEnded(t); };
  screen.touchListener = screen.addTouchListener(std::move(touch));
  auto key = std::make_unique<engine::KeyListener>();
  key->onReleased = [&screen](engine::KeyCode code) { screen.onKeyReleased(code); };
  screen.addKeyListener(std::move(key));
}

/// A new scene holding `layer`; an empty scene when `layer` is null.
std::shared_ptr<engine::Scene> sceneWith(std::shared_ptr<engine::Node> layer);

/// Where `touch` falls in `layer`'s own coordinates (design units).
engine::Vec2 layerPointOf(const engine::Node& layer, const engine::Touch& touch);

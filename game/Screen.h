// What every screen builds the same way: its layer, the scene holding it, its listeners and the
// layer point of a touch.
#pragma once

#include <memory>

#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/Stage.h"

/// A new `T` built by its init(), or null when building fails.
template <class T>
std::shared_ptr<T> createLayer() {
  auto layer = std::make_shared<T>();
  if (!layer->init()) return nullptr;
  return layer;
}

/// A new scene holding `layer`; an empty scene when `layer` is null.
inline std::shared_ptr<engine::Scene> sceneWith(std::shared_ptr<engine::Node> layer) {
  auto scene = engine::Scene::create();
  if (layer) scene->addChild(std::move(layer));
  return scene;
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

/// Where `touch` falls in `layer`'s own coordinates (design units).
inline engine::Vec2 layerPointOf(const engine::Node& layer, const engine::Touch& touch) {
  return layer.convertToNodeSpace(
      engine::Stage::instance().view().viewToDesign(touch.viewLocation));
}

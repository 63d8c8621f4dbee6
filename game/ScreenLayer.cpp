#include "ScreenLayer.h"

#include <utility>

#include "engine/Stage.h"

void ScreenLayer::onTouchMoved(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
}

void ScreenLayer::onTouchEnded(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
}

void ScreenLayer::setTouchOn() {
  touchListener->setEnabled(true);
}

void ScreenLayer::setTouchOff() {
  touchListener->setEnabled(false);
}

std::shared_ptr<engine::Scene> sceneWith(std::shared_ptr<engine::Node> layer) {
  auto scene = engine::Scene::create();
  if (layer) scene->addChild(std::move(layer));
  return scene;
}

engine::Vec2 layerPointOf(const engine::Node& layer, const engine::Touch& touch) {
  return layer.convertToNodeSpace(
      engine::Stage::instance().view().viewToDesign(touch.viewLocation));
}

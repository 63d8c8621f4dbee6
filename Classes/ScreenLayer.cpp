#include "ScreenLayer.h"

#include "Screen.h"
#include "engine/Log.h"

void ScreenLayer::onTouchMoved(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
}

void ScreenLayer::onTouchEnded(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
  engine::log("%.2f %.2f", touchPoint.x, touchPoint.y);
}

void ScreenLayer::setTouchOn() {
  touchListener->setEnabled(true);
}

void ScreenLayer::setTouchOff() {
  touchListener->setEnabled(false);
}

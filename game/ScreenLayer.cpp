#include "ScreenLayer.h"

#include "Screen.h"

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

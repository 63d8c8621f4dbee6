// The one picture a road from outside gets when it did not come through (a link cut short, a
// damaged file): a broken road and a red cross, no words. A tap anywhere or Back closes it;
// nothing of the road was kept.
#pragma once

#include <memory>
#include <string>

#include "ScreenLayer.h"
#include "engine/Input.h"
#include "engine/Node.h"

class RoadRefusedNotice : public ScreenLayer {
 public:
  /// "RoadRefusedNotice": the notice's name in scene dumps.
  std::string typeName() const override { return "RoadRefusedNotice"; }
  /// A new notice, or null when it cannot be built.
  static std::shared_ptr<RoadRefusedNotice> create();

  /// Lays out the shade and the picture.
  bool init() override;
  /// Any tap closes the notice; claims every touch.
  bool onTouchBegan(const engine::Touch& touch);
  /// Back closes the notice (at the next frame).
  void onKeyReleased(engine::KeyCode key);

  engine::Sprite* picture = nullptr;
};

// Sharing one kept road, laid over the grown-ups' corner: the QR code of its link big enough
// for a camera across a table, Send (the link to the share sheet or the clipboard), Save (a
// .footprints file of the road) and a cross that closes the panel, as Back does.
#pragma once

#include <memory>
#include <string>

#include "DrawnRoad.h"
#include "ScreenLayer.h"
#include "engine/Input.h"
#include "engine/Node.h"

class RoadSharePanel : public ScreenLayer {
 public:
  /// "RoadSharePanel": the panel's name in scene dumps.
  std::string typeName() const override { return "RoadSharePanel"; }
  /// A new panel sharing `road`, or null when it cannot be built.
  static std::shared_ptr<RoadSharePanel> create(const DrawnRoad& road);

  /// Lays out the backdrop, the QR code of the road's link and the three buttons.
  bool init() override;
  /// Notes which of Send, Save and the cross the touch began on; claims every touch, so nothing
  /// under the panel is reached while it is open.
  bool onTouchBegan(const engine::Touch& touch);
  /// A touch that ends on the button it began on presses it.
  void onTouchEnded(const engine::Touch& touch);
  /// Back closes the panel (at the next frame).
  void onKeyReleased(engine::KeyCode key);

  /// The link the panel shares and its QR code shows.
  const std::string& link() const { return link_; }

  engine::Sprite* qrCode = nullptr;
  engine::Sprite* sendButton = nullptr;
  engine::Sprite* saveButton = nullptr;
  engine::Sprite* closeButton = nullptr;

 private:
  engine::Sprite* addSprite(const std::string& file, engine::Vec2 position);
  bool addQrCode();
  bool isTapped(const engine::Sprite* button) const;
  void close();

  DrawnRoad road_;
  engine::Sprite* pressed_ = nullptr;
  std::string link_;
};

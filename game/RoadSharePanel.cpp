#include "RoadSharePanel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "GameSounds.h"
#include "Globals.h"
#include "HostBridge.h"
#include "QrPicture.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Stage.h"

namespace {

constexpr engine::Vec2 kQrCentre{384, 384};
// The white square of the backdrop the code stands on, in design units.
constexpr float kQrRoom = 620;
constexpr engine::Vec2 kSendPosition{850, 500};
constexpr engine::Vec2 kSavePosition{850, 300};
constexpr engine::Vec2 kClosePosition{930, 680};
constexpr float kNarrowShadeWidth = 1.35f;

}  // namespace

std::shared_ptr<RoadSharePanel> RoadSharePanel::create(const DrawnRoad& road) {
  auto panel = std::make_shared<RoadSharePanel>();
  panel->road_ = road;
  if (!panel->init()) return nullptr;
  return panel;
}

bool RoadSharePanel::init() {
  if (!Layer::init()) return false;
  link_ = HostBridge::linkOfRoad(road_);
  if (link_.empty()) {
    engine::log("Share: no road code holds this road");
    return false;
  }
  const engine::Size window = engine::Stage::instance().view().windowSize();
  const engine::Vec2 centre{window.width / 2, window.height / 2};
  // The shade reaches the window's edges also where the corner is squeezed, as the popup's does.
  engine::Sprite* shade = addSprite("Popupbackground.png", centre);
  if (isNarrowScreen) shade->setScaleX(kNarrowShadeWidth);
  addSprite("RoadShareBackdrop.png", centre);
  // A link too long for any QR symbol still goes by Send and Save.
  if (!addQrCode()) engine::log("Share: the link is too long for a QR code");
  sendButton = addSprite("RoadShareLink.png", kSendPosition);
  saveButton = addSprite("RoadSaveFile.png", kSavePosition);
  closeButton = addSprite("RoadShareClose.png", kClosePosition);
  registerScreenListeners(*this);
  return true;
}

engine::Sprite* RoadSharePanel::addSprite(const std::string& file, engine::Vec2 position) {
  auto sprite = engine::Sprite::create(file);
  sprite->setPosition(position);
  addChild(sprite, 0);
  return sprite.get();
}

bool RoadSharePanel::addQrCode() {
  engine::RenderDevice* device = engine::Stage::instance().renderDevice();
  const float density = engine::Stage::instance().files().pictureDensity();
  const std::optional<engine::PixelImage> plain = sharing::qrPicture(link_, density);
  if (!device || !plain) return false;
  // As big as the white square holds with every module the same whole number of pixels, so a
  // camera across a table reads it crisp; the largest symbols shrink to the square instead.
  const int plainModulePixels =
      std::max(1, static_cast<int>(std::lround(sharing::kQrModuleUnits * density)));
  const int modules = plain->width / plainModulePixels;
  const int modulePixels =
      std::max(plainModulePixels, static_cast<int>(std::floor(kQrRoom * density / modules)));
  const float drawnDensity = static_cast<float>(modulePixels) / sharing::kQrModuleUnits;
  const std::optional<engine::PixelImage> image = sharing::qrPicture(link_, drawnDensity);
  if (!image) return false;
  // Made again from the link when the device lost it (a lost GPU context), never kept.
  auto texture =
      device->createTextureFromSource(image->width, image->height, [link = link_, drawnDensity] {
        return sharing::qrPicture(link, drawnDensity).value_or(engine::PixelImage{});
      });
  if (!texture) return false;
  texture->setDensity(density);
  auto sprite = engine::Sprite::createWithTexture(texture, "road QR code");
  sprite->setPosition(kQrCentre);
  sprite->setScale(std::min(1.0f, kQrRoom / sprite->contentSize().width));
  addChild(sprite, 1);
  qrCode = sprite.get();
  return true;
}

bool RoadSharePanel::isTapped(const engine::Sprite* button) const {
  return button->boundingBox().contains(touchPoint);
}

bool RoadSharePanel::onTouchBegan(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
  pressed_ = isTapped(sendButton)    ? sendButton
             : isTapped(saveButton)  ? saveButton
             : isTapped(closeButton) ? closeButton
                                     : nullptr;
  return true;
}

void RoadSharePanel::onTouchEnded(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
  engine::Sprite* pressed = std::exchange(pressed_, nullptr);
  // A press counts where it ends on the button it began on. The browser lets a page share or
  // save only in answer to a finger's lift, so the host is asked at once, not after a pause.
  if (!pressed || !isTapped(pressed)) return;
  engine::Stage::instance().audio().playEffect(kClickSound);
  if (pressed == sendButton) {
    HostBridge::shareRoad(road_);
  } else if (pressed == saveButton) {
    HostBridge::saveRoads({road_});
  } else {
    close();
  }
}

void RoadSharePanel::onKeyReleased(engine::KeyCode key) {
  // The corner under the panel hears the same Back after it and must still find the panel
  // there, so the panel goes at the next frame.
  if (key == engine::KeyCode::Back) scheduleOnce([this](float) { close(); }, 0, "close");
}

void RoadSharePanel::close() {
  removeFromParent();
}

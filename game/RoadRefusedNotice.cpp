#include "RoadRefusedNotice.h"

#include "engine/Stage.h"

std::shared_ptr<RoadRefusedNotice> RoadRefusedNotice::create() {
  return createLayer<RoadRefusedNotice>();
}

bool RoadRefusedNotice::init() {
  if (!Layer::init()) return false;
  const engine::Size window = engine::Stage::instance().view().windowSize();
  const engine::Vec2 centre{window.width / 2, window.height / 2};
  auto shade = engine::Sprite::create("Popupbackground.png");
  shade->setPosition(centre);
  addChild(shade, 0);
  auto notice = engine::Sprite::create("RoadRefused.png");
  notice->setPosition(centre);
  addChild(notice, 1);
  picture = notice.get();
  registerScreenListeners(*this);
  return true;
}

bool RoadRefusedNotice::onTouchBegan(const engine::Touch&) {
  removeFromParent();
  return true;
}

void RoadRefusedNotice::onKeyReleased(engine::KeyCode key) {
  // The corner under the notice hears the same Back after it and must still find it there.
  if (key == engine::KeyCode::Back) scheduleOnce([this](float) { removeFromParent(); }, 0, "close");
}

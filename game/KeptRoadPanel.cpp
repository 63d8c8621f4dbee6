#include "KeptRoadPanel.h"

#include <utility>

#include "RoadPicture.h"
#include "engine/Log.h"
#include "engine/Stage.h"

namespace {

constexpr const char* kFrame = "KeptRoadFrame.png";
// The board shrunk into the frame's window (560 x 420 of its 600 x 460).
constexpr float kMiniature = 560.0f / 1024.0f;
constexpr engine::Vec2 kBoardCentre{512.0f, 384.0f};
constexpr int kUnderFrame = -1;

// Where a point of the board stands on the panel.
engine::Vec2 onPanel(const engine::Sprite& frame, LevelPoint p) {
  const engine::Size size = frame.contentSize();
  return {size.width / 2 + (p.x - kBoardCentre.x) * kMiniature,
          size.height / 2 + (p.y - kBoardCentre.y) * kMiniature};
}

void addMiniature(engine::Sprite& frame, std::shared_ptr<engine::Node> node) {
  node->setPosition(onPanel(frame, {kBoardCentre.x, kBoardCentre.y}));
  node->setScale(kMiniature);
  frame.addChild(std::move(node), kUnderFrame);
}

void addMarker(engine::Sprite& frame, const char* picture, const LevelMarker& at) {
  auto marker = engine::Sprite::create(picture);
  marker->setAnchorPoint({0.5f, 1.0f});
  marker->setPosition(onPanel(frame, at.position));
  marker->setRotation(static_cast<float>(at.angle));
  marker->setScale(kMiniature);
  frame.addChild(std::move(marker), kUnderFrame);
}

}  // namespace

std::shared_ptr<engine::Sprite> createKeptRoadPanel(const DrawnLevel& level) {
  auto frame = engine::Sprite::create(kFrame);
  addMiniature(*frame, engine::Sprite::create(level.groundPicture()));
  // Drawn at the density it is shown at, so the miniature is as crisp as the pictures round it.
  const float density = engine::Stage::instance().files().pictureDensity() * kMiniature;
  if (auto road = road_pictures::drawRoad(level.paths(), level.theme(), density)) {
    addMiniature(*frame, std::move(road));
  } else {
    engine::log("No miniature of a kept road: nothing to draw it with");
  }
  addMiniature(*frame, road_pictures::decorate(level.decorations()));
  addMarker(*frame, "Start.png", level.start());
  addMarker(*frame, "Finish.png", level.finish());
  return frame;
}

#include "RoadCanvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Stage.h"

namespace {

constexpr engine::Size kBoard{1024, 768};
constexpr const char* kInk = "CornerInk.png";
// The road's own brown, and the red of a broken rule.
constexpr engine::Color3 kInkColour{122, 82, 48};
constexpr engine::Color3 kFaultColour{230, 40, 40};
constexpr int kGroundZ = 0;
constexpr int kInkZ = 1;
constexpr int kMarkerZ = 2;
// Ink this close to a faulty part of a stroke shows it; a fault at one point shows this far round.
constexpr float kFaultReach = 6.0f;
constexpr float kPointFaultReach = 24.0f;

float distance(LevelPoint a, LevelPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

float distanceToSegment(LevelPoint p, LevelPoint a, LevelPoint b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float length2 = dx * dx + dy * dy;
  const float t =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0f, 1.0f) : 0;
  return distance(p, {a.x + t * dx, a.y + t * dy});
}

// True when `p` lies on the part `place` names of `stroke`.
bool onPlace(LevelPoint p, const RoadStroke& stroke, const RoadPlace& place) {
  if (stroke.empty()) return false;
  const std::size_t from = std::min(place.from, stroke.size() - 1);
  const std::size_t to = std::min(place.to, stroke.size() - 1);
  if (from == to) return distance(p, stroke[from]) <= kPointFaultReach;
  for (std::size_t k = from; k < to; ++k) {
    if (distanceToSegment(p, stroke[k], stroke[k + 1]) <= kFaultReach) return true;
  }
  return false;
}

engine::Sprite* addMarker(engine::Node& canvas, const char* picture) {
  auto marker = engine::Sprite::create(picture);
  marker->setAnchorPoint({0.5f, 1.0f});
  marker->setVisible(false);
  engine::Sprite* added = marker.get();
  canvas.addChild(std::move(marker), kMarkerZ);
  return added;
}

}  // namespace

std::shared_ptr<RoadCanvas> RoadCanvas::create() {
  auto canvas = std::make_shared<RoadCanvas>();
  if (!canvas->init()) return nullptr;
  return canvas;
}

bool RoadCanvas::init() {
  if (!Node::init()) return false;
  setContentSize(kBoard);
  auto picture = engine::Sprite::create(kRoadGroundPictures[0]);
  picture->setPosition(kBoard.width / 2, kBoard.height / 2);
  ground = picture.get();
  addChild(std::move(picture), kGroundZ);
  startMarker = addMarker(*this, "Start.png");
  finishMarker = addMarker(*this, "Finish.png");
  return true;
}

bool RoadCanvas::holds(engine::Vec2 point) const {
  return point.x >= 0 && point.y >= 0 && point.x <= kBoard.width && point.y <= kBoard.height;
}

void RoadCanvas::showGround(RoadGround ground) {
  this->ground->setPicture(kRoadGroundPictures.at(static_cast<std::size_t>(ground)));
}

void RoadCanvas::clearInk() {
  for (const auto& stroke : ink_) {
    for (engine::Sprite* sprite : stroke) removeChild(sprite);
  }
  ink_.clear();
  inkPoints_.clear();
  shapes_.clear();
  inkedRawPoints_ = 0;
}

void RoadCanvas::showRoad(const RoadDrawing& drawing) {
  clearInk();
  const DrawnRoad& road = drawing.road();
  for (std::size_t s = 0; s < road.strokes.size(); ++s) inkStroke(s, road.strokes[s]);
}

void RoadCanvas::dropInk(std::size_t stroke) {
  for (engine::Sprite* sprite : ink_[stroke]) removeChild(sprite);
  ink_.erase(ink_.begin() + static_cast<std::ptrdiff_t>(stroke));
  inkPoints_.erase(inkPoints_.begin() + static_cast<std::ptrdiff_t>(stroke));
  shapes_.erase(shapes_.begin() + static_cast<std::ptrdiff_t>(stroke));
}

void RoadCanvas::inkStroke(std::size_t stroke, const RoadStroke& shape) {
  ink_.resize(std::max(ink_.size(), stroke + 1));
  inkPoints_.resize(ink_.size());
  shapes_.resize(ink_.size());
  shapes_[stroke] = shape;
  if (!shape.empty()) stamp(stroke, shape.front());
  for (std::size_t k = 1; k < shape.size(); ++k) stampAlong(stroke, shape[k - 1], shape[k]);
}

void RoadCanvas::settleStroke(const RoadDrawing& drawing) {
  const DrawnRoad& road = drawing.road();
  const bool added = inkedRawPoints_ > 0 && ink_.size() == road.strokes.size();
  inkedRawPoints_ = 0;
  while (ink_.size() > road.strokes.size()) dropInk(ink_.size() - 1);
  if (!added) return;
  // Only the stroke just ended is inked again.
  dropInk(ink_.size() - 1);
  inkStroke(road.strokes.size() - 1, road.strokes.back());
}

void RoadCanvas::extendStroke(const RoadDrawing& drawing) {
  const std::vector<LevelPoint>& raw = drawing.rawPoints();
  const std::size_t stroke = drawing.road().strokes.size();
  if (raw.empty()) return;
  if (ink_.size() <= stroke) {
    ink_.resize(stroke + 1);
    inkPoints_.resize(stroke + 1);
    shapes_.resize(stroke + 1);
    inkedRawPoints_ = 0;
  }
  if (inkedRawPoints_ == 0) stamp(stroke, raw.front());
  for (std::size_t k = std::max<std::size_t>(inkedRawPoints_, 1); k < raw.size(); ++k) {
    stampAlong(stroke, raw[k - 1], raw[k]);
  }
  inkedRawPoints_ = raw.size();
  // The stroke in progress is checked as it stands simplified.
  const DrawnRoad now = drawing.roadInProgress();
  shapes_[stroke] = now.strokes.size() > stroke ? now.strokes[stroke] : RoadStroke{raw.front()};
}

void RoadCanvas::stampAlong(std::size_t stroke, LevelPoint from, LevelPoint to) {
  // Ink goes on from the last stamp, so short moves add nothing until they add up.
  const LevelPoint last = inkPoints_[stroke].empty() ? from : inkPoints_[stroke].back();
  const float gap = distance(last, to);
  if (gap < kInkSpacing) return;
  const int steps = static_cast<int>(gap / kInkSpacing);
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) * kInkSpacing / gap;
    stamp(stroke, {last.x + t * (to.x - last.x), last.y + t * (to.y - last.y)});
  }
}

void RoadCanvas::stamp(std::size_t stroke, LevelPoint at) {
  auto sprite = engine::Sprite::create(kInk);
  sprite->setPosition(at.x, at.y);
  sprite->setColor(kInkColour);
  ink_[stroke].push_back(sprite.get());
  inkPoints_[stroke].push_back(at);
  addChild(std::move(sprite), kInkZ);
}

void RoadCanvas::showFaults(const std::vector<RoadFault>& faults) {
  for (std::size_t s = 0; s < ink_.size(); ++s) {
    for (std::size_t k = 0; k < ink_[s].size(); ++k) {
      const LevelPoint at = inkPoints_[s][k];
      bool faulty = false;
      for (const RoadFault& fault : faults) {
        for (const RoadPlace& place : fault.places) {
          faulty = faulty || (place.stroke == s && onPlace(at, shapes_[s], place));
        }
      }
      ink_[s][k]->setColor(faulty ? kFaultColour : kInkColour);
    }
  }
}

void RoadCanvas::placeMarkers(const RoadDrawing& drawing) {
  const std::optional<LevelPoint> start = drawing.startPoint();
  const std::optional<LevelPoint> finish = drawing.finishPoint();
  startMarker->setVisible(start.has_value());
  if (start) startMarker->setPosition(start->x, start->y);
  finishMarker->setVisible(finish.has_value() && !drawing.isDrawing());
  if (finish) finishMarker->setPosition(finish->x, finish->y);
}

#include "RoadDrawing.h"

#include <cmath>
#include <utility>

#include "RoadJoins.h"

namespace {

const std::vector<LevelPoint> kNoPoints;

}  // namespace

RoadDrawing::RoadDrawing(DrawnRoad road) : road_(std::move(road)) {
  finishAfter_ = road_.strokes.size();
}

DrawnRoad RoadDrawing::roadInProgress() const {
  if (!tracer_ || isTap()) return road_;
  DrawnRoad road = road_;
  road.strokes.push_back(tracer_->stroke());
  return road;
}

const std::vector<LevelPoint>& RoadDrawing::rawPoints() const {
  return tracer_ ? tracer_->rawPoints() : kNoPoints;
}

bool RoadDrawing::begin(LevelPoint point) {
  if (road_.strokes.size() >= kMaxRoadStrokes) return false;
  tracer_.emplace();
  tracer_->begin(point);
  return true;
}

void RoadDrawing::moveTo(LevelPoint point) {
  if (tracer_) tracer_->moveTo(point);
}

bool RoadDrawing::isTap() const {
  const std::vector<LevelPoint>& raw = tracer_->rawPoints();
  for (LevelPoint p : raw) {
    if (std::hypot(p.x - raw.front().x, p.y - raw.front().y) > kTapReach) return false;
  }
  return true;
}

bool RoadDrawing::lift() {
  if (!tracer_) return false;
  const bool tap = isTap();
  const StrokeTracer tracer = std::move(*tracer_);
  tracer_.reset();
  if (!tap) {
    road_.strokes.push_back(tracer.stroke());
    return true;
  }
  const LevelPoint at = tracer.rawPoints().front();
  if (road_.strokes.empty() ||
      RoadJoins::nearest(road_, road_.strokes.size(), at).gap > kJoinReach) {
    return false;
  }
  road_.finish = at;
  finishAfter_ = road_.strokes.size();
  return true;
}

bool RoadDrawing::undo() {
  tracer_.reset();
  if (road_.finish && finishAfter_ == road_.strokes.size()) {
    road_.finish.reset();
    return true;
  }
  if (road_.strokes.empty()) return false;
  road_.strokes.pop_back();
  // A Finish put on the stroke taken back goes with it.
  if (road_.finish && finishAfter_ > road_.strokes.size()) road_.finish.reset();
  return true;
}

void RoadDrawing::clear() {
  tracer_.reset();
  road_.strokes.clear();
  road_.finish.reset();
  finishAfter_ = 0;
}

std::optional<LevelPoint> RoadDrawing::startPoint() const {
  if (!road_.strokes.empty() && !road_.strokes.front().empty())
    return road_.strokes.front().front();
  if (tracer_ && !tracer_->rawPoints().empty()) return tracer_->rawPoints().front();
  return std::nullopt;
}

std::optional<LevelPoint> RoadDrawing::finishPoint() const {
  if (road_.finish) return road_.finish;
  const DrawnRoad road = roadInProgress();
  if (road.strokes.empty()) return std::nullopt;
  const RoadJoins joins(road);
  const RoadStroke& farthest = road.strokes[joins.farthestStroke()];
  if (farthest.empty()) return std::nullopt;
  return farthest.back();
}

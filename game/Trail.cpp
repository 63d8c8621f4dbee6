#include "Trail.h"

#include <algorithm>
#include <limits>

namespace {

// Samples a quarter of a box apart, so a fast finger meets every box a slow one would.
constexpr float kSamplesPerBox = 4.0f;
constexpr float kNoWay = std::numeric_limits<float>::infinity();

// The same box the engine gives a sprite of `picture` anchored at its middle.
engine::Rect footprintBox(engine::Vec2 at, int angle, engine::Size picture) {
  const engine::Affine turnAndScale =
      engine::Affine::rotationClockwise(static_cast<float>(angle)) *
      engine::Affine::scaling(Trail::kFootprintScale, Trail::kFootprintScale);
  const engine::Affine toBoard =
      engine::Affine::translation(at.x, at.y) * turnAndScale *
      engine::Affine::translation(-picture.width / 2, -picture.height / 2);
  return toBoard.applyToRect({{0, 0}, picture});
}

}  // namespace

Trail::Trail(std::span<const GuidePoint> points, int goalGuide, float reach, engine::Size picture)
    : goalGuide_(goalGuide), reach_(reach) {
  for (const GuidePoint& p : points) {
    if (p.slot < 1 || p.slot > kGuideSlots) continue;
    const engine::Vec2 at{p.x, p.y};
    guides_[p.slot] = {true, at, p.angle, footprintBox(at, p.angle, picture)};
  }
  linkNeighbours();
  const engine::Rect box = guides_[1].listed ? guides_[1].box : footprintBox({}, 0, picture);
  sampleStep_ = std::max(1.0f, std::min(box.size.width, box.size.height) / kSamplesPerBox);
  laid_ = {0, 1};
  finger_ = guides_[1].position;
}

void Trail::linkNeighbours() {
  for (int a = 1; a <= kGuideSlots; ++a) {
    for (int b = 1; b <= kGuideSlots; ++b) {
      if (a != b && guides_[a].listed && guides_[b].listed &&
          guides_[a].position.distance(guides_[b].position) < reach_) {
        neighbours_[a].push_back(b);
      }
    }
  }
}

bool Trail::hasGuide(int slot) const {
  return slot >= 1 && slot <= kGuideSlots && guides_[slot].listed;
}

std::vector<TrailEvent> Trail::touchDown(engine::Vec2 point) {
  finger_ = point;
  std::vector<TrailEvent> events;
  if (!reachedGoal_) takeBackUnder(point, events);
  return events;
}

std::vector<TrailEvent> Trail::moveTo(engine::Vec2 point) {
  std::vector<TrailEvent> events;
  for (engine::Vec2 p : engine::pointsAlong(finger_, point, sampleStep_)) traceAt(p, events);
  return events;
}

void Trail::lift(engine::Vec2 point) {
  finger_ = point;
}

bool Trail::isFree(engine::Vec2 point) const {
  for (std::size_t step = 1; step < laid_.size(); ++step) {
    if (guides_[laid_[step]].position.distance(point) < kOccupancyRadius) return false;
  }
  return true;
}

void Trail::traceAt(engine::Vec2 point, std::vector<TrailEvent>& events) {
  finger_ = point;
  if (reachedGoal_) return;
  takeBackUnder(point, events);
  const int next = nextGuideAt(point);
  if (next != 0) {
    lay(next, events);
  } else if (!followRoadTo(point, events)) {
    takeBackSideStep(point, events);
  }
}

void Trail::takeBackUnder(engine::Vec2 point, std::vector<TrailEvent>& events) {
  // The first footprint is never taken back; the lowest footprint under the point goes with
  // all laid after it.
  for (int step = 2; step <= newestStep(); ++step) {
    if (guides_[laid_[step]].box.contains(point)) {
      takeBackFrom(step, events);
      return;
    }
  }
}

void Trail::takeBackFrom(int step, std::vector<TrailEvent>& events) {
  laid_.resize(step);
  events.push_back({TrailEvent::Kind::TookBack, step});
}

void Trail::lay(int guide, std::vector<TrailEvent>& events) {
  const int step = newestStep() + 1;
  laid_.push_back(guide);
  if (guide == goalGuide_) {
    reachedGoal_ = true;
    events.push_back({TrailEvent::Kind::ReachedGoal, step, guide});
    return;
  }
  // A footprint taken back and laid again in the same slot is not new to the child.
  const bool fresh = lastFreshStep_ != step;
  lastFreshStep_ = step;
  events.push_back({TrailEvent::Kind::Laid, step, guide, fresh});
}

int Trail::nextGuideAt(engine::Vec2 point) const {
  const engine::Vec2 newest = guides_[newestGuide()].position;
  for (int slot = 1; slot <= kGuideSlots; ++slot) {
    const Guide& g = guides_[slot];
    if (g.listed && g.box.contains(point) && isFree(g.position) &&
        newest.distance(g.position) < reach_) {
      return slot;
    }
  }
  return 0;
}

std::vector<int> Trail::freeGuidesAt(engine::Vec2 point) const {
  std::vector<int> slots;
  for (int slot = 1; slot <= kGuideSlots; ++slot) {
    const Guide& g = guides_[slot];
    if (g.listed && g.box.contains(point) && isFree(g.position)) slots.push_back(slot);
  }
  return slots;
}

Trail::RoadWays Trail::roadWays(const std::vector<int>& targets, float most) const {
  // Dijkstra from the newest footprint over free guides, steps between neighbours; it stops
  // once every target is settled or the ways grow longer than `most`.
  RoadWays ways;
  ways.length.fill(kNoWay);
  std::array<bool, kGuideSlots + 1> settled{};
  const int start = newestGuide();
  ways.length[start] = 0;
  std::size_t targetsLeft = targets.size();
  std::vector<int> open{start};
  while (!open.empty() && targetsLeft > 0) {
    const auto nearest = std::min_element(open.begin(), open.end(), [&](int a, int b) {
      return ways.length[a] < ways.length[b] || (ways.length[a] == ways.length[b] && a < b);
    });
    const int at = *nearest;
    open.erase(nearest);
    if (ways.length[at] > most) break;
    settled[at] = true;
    targetsLeft -= static_cast<std::size_t>(std::count(targets.begin(), targets.end(), at));
    for (int next : neighbours_[at]) {
      if (settled[next] || !isFree(guides_[next].position)) continue;
      const float length = ways.length[at] + guides_[at].position.distance(guides_[next].position);
      if (length >= ways.length[next]) continue;
      if (ways.length[next] == kNoWay) open.push_back(next);
      ways.length[next] = length;
      ways.from[next] = at;
    }
  }
  return ways;
}

std::vector<int> Trail::wayTo(const RoadWays& ways, int target) const {
  std::vector<int> way;
  if (ways.length[target] == kNoWay) return way;
  for (int at = target; at != newestGuide(); at = ways.from[at]) way.push_back(at);
  std::reverse(way.begin(), way.end());
  return way;
}

bool Trail::followRoadTo(engine::Vec2 point, std::vector<TrailEvent>& events) {
  // The finger's way between two sparse points is unknown: as a map matcher does, take the road
  // way to the point when it is not much longer than the straight line, so a jump across grass
  // between two parts of the road lays nothing.
  const std::vector<int> targets = freeGuidesAt(point);
  if (targets.empty()) return false;
  const engine::Vec2 newest = guides_[newestGuide()].position;
  float most = 0;
  for (int target : targets) {
    most = std::max(most, kMostDetour * newest.distance(guides_[target].position));
  }
  const RoadWays ways = roadWays(targets, most);
  int best = 0;
  for (int target : targets) {
    const float length = ways.length[target];
    if (length <= kMostDetour * newest.distance(guides_[target].position) &&
        (best == 0 || length < ways.length[best])) {
      best = target;
    }
  }
  if (best == 0) return false;
  for (int slot : wayTo(ways, best)) {
    if (reachedGoal_) break;
    lay(slot, events);
  }
  return true;
}

void Trail::takeBackSideStep(engine::Vec2 point, std::vector<TrailEvent>& events) {
  if (newestStep() < 2) return;
  const engine::Vec2 before = guides_[laid_[newestStep() - 1]].position;
  for (int ahead : freeGuidesAt(point)) {
    if (before.distance(guides_[ahead].position) < reach_) {
      takeBackFrom(newestStep(), events);
      return;
    }
  }
}

std::vector<int> Trail::wayAhead(int count) const {
  if (reachedGoal_ || !hasGuide(goalGuide_)) return {};
  std::vector<int> way = wayTo(roadWays({goalGuide_}, kNoWay), goalGuide_);
  if (static_cast<int>(way.size()) > count) way.resize(std::max(0, count));
  return way;
}

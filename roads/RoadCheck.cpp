#include "RoadCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <set>
#include <utility>

#include "LevelCheck.h"
#include "RoadJoins.h"

namespace {

// The road is looked at every this many design units for parts coming too close.
constexpr float kSampleStep = 8.0f;

float distance(LevelPoint a, LevelPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

bool inPlayArea(LevelPoint p) {
  return p.x >= kPlayLeft && p.x <= kPlayRight && p.y >= kPlayBottom && p.y <= kPlayTop;
}

// True when some of the segment ab lies left of kSettingsRight and above kSettingsBottom.
bool crossesSettingsCorner(LevelPoint a, LevelPoint b) {
  float low = 0;
  float high = 1;
  // Narrows [low, high] to where start + t * change lies on the corner's side of `edge`.
  auto clip = [&](float start, float change, float edge, bool less) {
    const float offset = less ? start - edge : edge - start;
    const float rate = less ? change : -change;
    if (rate == 0) return offset < 0;
    const float t = -offset / rate;
    if (rate > 0) {
      high = std::min(high, t);
    } else {
      low = std::max(low, t);
    }
    return true;
  };
  return clip(a.x, b.x - a.x, kSettingsRight, true) &&
         clip(a.y, b.y - a.y, kSettingsBottom, false) && low < high;
}

RoadPlace wholeStroke(const DrawnRoad& road, std::size_t s) {
  return {s, 0, road.strokes[s].empty() ? 0 : road.strokes[s].size() - 1};
}

struct Sample {
  LevelPoint at;
  std::size_t stroke;
  std::size_t segment;
};

// The road's samples and the ways between them: along each stroke, and from a later stroke's
// start to the nearest sample of the stroke it joins.
class SampledRoad {
 public:
  SampledRoad(const DrawnRoad& road, const RoadJoins& joins) {
    for (std::size_t s = 0; s < road.strokes.size(); ++s) {
      const RoadStroke& stroke = road.strokes[s];
      const std::size_t first = samples_.size();
      for (std::size_t k = 0; k + 1 < stroke.size(); ++k) {
        const float length = distance(stroke[k], stroke[k + 1]);
        const int steps = std::max(1, static_cast<int>(std::ceil(length / kSampleStep)));
        for (int i = 0; i < steps; ++i) {
          const float t = static_cast<float>(i) / static_cast<float>(steps);
          add({{stroke[k].x + t * (stroke[k + 1].x - stroke[k].x),
                stroke[k].y + t * (stroke[k + 1].y - stroke[k].y)},
               s,
               k});
        }
      }
      if (!stroke.empty()) add({stroke.back(), s, stroke.size() > 1 ? stroke.size() - 2 : 0});
      for (std::size_t i = first + 1; i < samples_.size(); ++i) link(i - 1, i);
      if (s > 0 && first < samples_.size() && std::isfinite(joins.joinOf(s).gap)) {
        link(first, nearestOf(joins.joinOf(s).stroke, samples_[first].at));
      }
    }
  }

  const std::vector<Sample>& samples() const { return samples_; }

  // The samples within `most` of sample `from` along the road.
  std::vector<bool> within(std::size_t from, float most) const {
    std::vector<float> best(samples_.size(), std::numeric_limits<float>::infinity());
    std::vector<bool> reached(samples_.size(), false);
    using Entry = std::pair<float, std::size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    best[from] = 0;
    queue.push({0.0f, from});
    while (!queue.empty()) {
      const auto [length, at] = queue.top();
      queue.pop();
      if (reached[at]) continue;
      reached[at] = true;
      for (const auto& [next, step] : ways_[at]) {
        const float through = length + step;
        if (through <= most && through < best[next]) {
          best[next] = through;
          queue.push({through, next});
        }
      }
    }
    return reached;
  }

 private:
  void add(Sample sample) {
    samples_.push_back(sample);
    ways_.emplace_back();
  }
  void link(std::size_t a, std::size_t b) {
    const float step = distance(samples_[a].at, samples_[b].at);
    ways_[a].push_back({b, step});
    ways_[b].push_back({a, step});
  }
  std::size_t nearestOf(std::size_t stroke, LevelPoint p) const {
    std::size_t best = 0;
    float bestGap = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < samples_.size(); ++i) {
      if (samples_[i].stroke != stroke) continue;
      const float gap = distance(samples_[i].at, p);
      if (gap < bestGap) {
        best = i;
        bestGap = gap;
      }
    }
    return best;
  }

  std::vector<Sample> samples_;
  std::vector<std::vector<std::pair<std::size_t, float>>> ways_;
};

void checkTooClose(const DrawnRoad& road, const RoadJoins& joins, std::vector<RoadFault>& faults) {
  const SampledRoad sampled(road, joins);
  const auto& samples = sampled.samples();
  std::set<std::pair<std::pair<std::size_t, std::size_t>, std::pair<std::size_t, std::size_t>>>
      seen;
  for (std::size_t a = 0; a < samples.size(); ++a) {
    std::vector<bool> near;
    for (std::size_t b = a + 1; b < samples.size(); ++b) {
      if (distance(samples[a].at, samples[b].at) >= kRoadClearance) continue;
      if (near.empty()) near = sampled.within(a, kCloseAlongRoad);
      if (near[b]) continue;
      const auto first = std::make_pair(samples[a].stroke, samples[a].segment);
      const auto second = std::make_pair(samples[b].stroke, samples[b].segment);
      if (!seen.insert({first, second}).second) continue;
      faults.push_back({RoadFault::Kind::TooClose,
                        {{first.first, first.second, first.second + 1},
                         {second.first, second.second, second.second + 1}}});
    }
  }
}

void checkStroke(const DrawnRoad& road, std::size_t s, const RoadJoins& joins,
                 std::vector<RoadFault>& faults) {
  const RoadStroke& stroke = road.strokes[s];
  if (stroke.size() < 2) faults.push_back({RoadFault::Kind::TooShort, {wholeStroke(road, s)}});
  if (s > 0 && !stroke.empty() && !(joins.joinOf(s).gap <= kJoinReach)) {
    faults.push_back({RoadFault::Kind::StartsInGrass, {{s, 0, 0}}});
  }
  for (std::size_t k = 0; k < stroke.size();) {
    if (inPlayArea(stroke[k])) {
      ++k;
      continue;
    }
    std::size_t last = k;
    while (last + 1 < stroke.size() && !inPlayArea(stroke[last + 1])) ++last;
    faults.push_back({RoadFault::Kind::OffBoard,
                      {{s, k == 0 ? 0 : k - 1, std::min(last + 1, stroke.size() - 1)}}});
    k = last + 1;
  }
  for (std::size_t k = 0; k < stroke.size(); ++k) {
    const LevelPoint next = k + 1 < stroke.size() ? stroke[k + 1] : stroke[k];
    if (crossesSettingsCorner(stroke[k], next)) {
      faults.push_back(
          {RoadFault::Kind::SettingsCorner, {{s, k, k + 1 < stroke.size() ? k + 1 : k}}});
    }
  }
}

}  // namespace

std::vector<RoadFault> checkDrawnRoad(const DrawnRoad& road) {
  std::vector<RoadFault> faults;
  if (road.strokes.empty()) return {{RoadFault::Kind::TooShort, {}}};
  const RoadJoins joins(road);
  for (std::size_t s = 0; s < road.strokes.size(); ++s) checkStroke(road, s, joins, faults);
  float finishDistance = joins.farthestDistance();
  if (road.finish) {
    const RoadJoin on = RoadJoins::nearest(road, road.strokes.size(), *road.finish);
    if (!(on.gap <= kJoinReach)) faults.push_back({RoadFault::Kind::FinishOffRoad, {}});
    finishDistance =
        joins.startOf(on.stroke) + RoadJoins::along(road.strokes[on.stroke], on.segment, on.t);
  }
  if (finishDistance < kShortestRoad) {
    faults.push_back({RoadFault::Kind::TooShort, {wholeStroke(road, 0)}});
  }
  if (joins.totalLength() > kLongestRoad) {
    RoadFault fault{RoadFault::Kind::TooLong, {}};
    for (std::size_t s = 0; s < road.strokes.size(); ++s)
      fault.places.push_back(wholeStroke(road, s));
    faults.push_back(fault);
  }
  checkTooClose(road, joins, faults);
  return faults;
}

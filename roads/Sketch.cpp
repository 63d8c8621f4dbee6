#include "Sketch.h"

#include "LevelCheck.h"
#include "SplitMix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

// Neighbouring road points aim for this spacing and never stand further apart than the longest.
constexpr double kPreferredSpacing = 34.0;
constexpr double kLongestSpacing = 44.0;
// A branch's first point counts as on a road within this distance.
constexpr double kOnRoadTolerance = 0.01;

[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error(message);
}

double length(LevelPoint a, LevelPoint b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

bool samePoint(LevelPoint a, LevelPoint b) {
  return a.x == b.x && a.y == b.y;
}

// Facing the way the child walks from `from` to `to`: 0 down, 270 right, 180 up, 90 left.
int walkingAngle(LevelPoint from, LevelPoint to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  if (std::fabs(dy) >= std::fabs(dx)) return dy < 0 ? 0 : 180;
  return dx > 0 ? 270 : 90;
}

float roundToHundredths(double value) {
  return static_cast<float>(std::round(value * 100.0) / 100.0);
}

// Distance from p to the segment ab.
double distanceToSegment(LevelPoint p, LevelPoint a, LevelPoint b) {
  const double abx = b.x - a.x;
  const double aby = b.y - a.y;
  const double span = abx * abx + aby * aby;
  const double t =
      span == 0 ? 0 : std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / span, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * abx), p.y - (a.y + t * aby));
}

// Makes the junction of a branch a knot of the earliest road it lies on.
void joinBranch(std::vector<SketchRoad>& roads, size_t branch) {
  const LevelPoint junction = roads[branch].knots.front();
  for (size_t host = 0; host < branch; ++host) {
    auto& knots = roads[host].knots;
    for (size_t k = 0; k + 1 < knots.size(); ++k) {
      if (distanceToSegment(junction, knots[k], knots[k + 1]) > kOnRoadTolerance) continue;
      if (length(junction, knots[k]) <= kOnRoadTolerance) {
        roads[branch].knots.front() = knots[k];
      } else if (length(junction, knots[k + 1]) <= kOnRoadTolerance) {
        roads[branch].knots.front() = knots[k + 1];
      } else {
        knots.insert(knots.begin() + static_cast<long>(k) + 1, junction);
      }
      return;
    }
  }
  fail("line " + std::to_string(roads[branch].line) +
       ": the branch does not start on an earlier road");
}

// Positions are rounded to hundredths and the game measures in floats: rules on distances keep
// this much to spare.
constexpr double kRoundingSlack = 0.5;
// Two roads leaving a point turn there when they meet at under 150 degrees.
constexpr double kTurnCosine = -0.866;

struct Segment {
  size_t road;
  size_t knot;
  double length;
  int steps;
  // Longest step allowed at each end: a turn there keeps the step next to it short.
  double startLimit;
  double endLimit;

  int cornerEnds() const { return std::isfinite(startLimit) + std::isfinite(endLimit); }

  // The steps along the segment in walking order: the ones next to a turn as long as allowed
  // but no longer than an even split, the rest evenly over what is left.
  std::vector<double> stepLengths() const {
    const double even = length / steps;
    std::vector<double> result(static_cast<size_t>(steps), even);
    const int corners = cornerEnds();
    if (steps <= corners) return result;
    const double first = std::min(even, startLimit);
    const double last = std::min(even, endLimit);
    const double inner =
        (length - (std::isfinite(startLimit) ? first : 0) - (std::isfinite(endLimit) ? last : 0)) /
        (steps - corners);
    std::fill(result.begin(), result.end(), inner);
    if (std::isfinite(startLimit)) result.front() = first;
    if (std::isfinite(endLimit)) result.back() = last;
    return result;
  }

  double longestStep() const {
    const std::vector<double> lengths = stepLengths();
    return *std::max_element(lengths.begin(), lengths.end());
  }

  // True when the steps next to its turns keep within their limits.
  bool cutsCorners() const {
    const std::vector<double> lengths = stepLengths();
    return lengths.front() <= startLimit && lengths.back() <= endLimit;
  }
};

// Longest step allowed next to `at`: where two roads leaving it turn, the points one step away
// on both sides must stay closer than the reach less the corner-cut margin, so a finger cutting
// the corner can still step on. Infinite where no roads turn at `at`.
double cornerLimit(const std::vector<SketchRoad>& roads, LevelPoint at, double reach) {
  std::vector<std::pair<double, double>> ways;
  for (const SketchRoad& road : roads) {
    for (size_t k = 0; k < road.knots.size(); ++k) {
      if (!samePoint(road.knots[k], at)) continue;
      for (size_t other : {k - 1, k + 1}) {
        if (other >= road.knots.size()) continue;
        const double span = length(at, road.knots[other]);
        ways.push_back({(road.knots[other].x - at.x) / span, (road.knots[other].y - at.y) / span});
      }
    }
  }
  double limit = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < ways.size(); ++i) {
    for (size_t j = i + 1; j < ways.size(); ++j) {
      const double cosine = ways[i].first * ways[j].first + ways[i].second * ways[j].second;
      if (cosine <= kTurnCosine) continue;
      // Two steps of length s meeting at angle a stand 2 s sin(a / 2) apart.
      const double halfSine = std::sqrt((1.0 - cosine) / 2.0);
      limit = std::min(limit, (reach - kCornerCutMargin - kRoundingSlack) / (2.0 * halfSine));
    }
  }
  return limit;
}

// Points a road contributes: its knots (a branch shares its first with its host) plus the
// samples inside its segments.
int pointCount(const std::vector<SketchRoad>& roads, const std::vector<Segment>& segments) {
  int count = 0;
  for (const SketchRoad& road : roads)
    count += static_cast<int>(road.knots.size()) - (road.main ? 0 : 1);
  for (const Segment& segment : segments) count += segment.steps - 1;
  return count;
}

// Splits every segment into steps near the preferred spacing, with enough steps to keep the steps
// next to a turn short.
std::vector<Segment> planSteps(const std::vector<SketchRoad>& roads, double reach) {
  std::vector<Segment> segments;
  for (size_t r = 0; r < roads.size(); ++r) {
    for (size_t k = 0; k + 1 < roads[r].knots.size(); ++k) {
      const LevelPoint from = roads[r].knots[k];
      const LevelPoint to = roads[r].knots[k + 1];
      const double span = length(from, to);
      if (span == 0) fail("line " + std::to_string(roads[r].line) + ": a road repeats a point");
      const int steps = std::max({1, static_cast<int>(std::lround(span / kPreferredSpacing)),
                                  static_cast<int>(std::ceil(span / kLongestSpacing))});
      Segment segment{
          r, k, span, steps, cornerLimit(roads, from, reach), cornerLimit(roads, to, reach)};
      while (!segment.cutsCorners() || segment.longestStep() > kLongestSpacing) ++segment.steps;
      segments.push_back(segment);
    }
  }
  return segments;
}

// Adds steps where they are widest or removes them where they are narrowest until the level's
// count is met exactly.
std::vector<Segment> fitSteps(const std::vector<SketchRoad>& roads, std::vector<Segment> segments,
                              int wanted) {
  int count = pointCount(roads, segments);
  while (count < wanted) {
    auto widest = std::max_element(
        segments.begin(), segments.end(),
        [](const auto& a, const auto& b) { return a.longestStep() < b.longestStep(); });
    ++widest->steps;
    ++count;
  }
  while (count > wanted) {
    auto narrowest = segments.end();
    double narrowestStep = 0;
    for (auto it = segments.begin(); it != segments.end(); ++it) {
      if (it->steps == 1) continue;
      Segment fewer = *it;
      --fewer.steps;
      const double step = fewer.longestStep();
      if (step > kLongestSpacing || !fewer.cutsCorners()) continue;
      if (narrowest == segments.end() || step < narrowestStep) {
        narrowest = it;
        narrowestStep = step;
      }
    }
    if (narrowest == segments.end()) {
      fail("the roads are too long for " + std::to_string(wanted) + " points");
    }
    --narrowest->steps;
    --count;
  }
  return segments;
}

struct RoadPoint {
  LevelPoint at;
  int angle;
  // The point before it, walking out from slot 1; -1 for slot 1.
  int previous;
};

int indexOf(const std::vector<RoadPoint>& points, LevelPoint at) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (samePoint(points[i].at, at)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<RoadPoint> sampleRoads(const std::vector<SketchRoad>& roads,
                                   const std::vector<Segment>& segments) {
  std::vector<RoadPoint> points;
  for (const Segment& segment : segments) {
    const auto& knots = roads[segment.road].knots;
    const LevelPoint from = knots[segment.knot];
    const LevelPoint to = knots[segment.knot + 1];
    const int angle = walkingAngle(from, to);
    if (segment.knot == 0 && roads[segment.road].main) points.push_back({from, angle, -1});
    // Earlier segments have laid the knot this one leaves from.
    int previous = indexOf(points, from);
    const std::vector<double> steps = segment.stepLengths();
    double walked = 0;
    for (size_t step = 0; step < steps.size(); ++step) {
      walked += steps[step];
      const double t = walked / segment.length;
      const LevelPoint at = step + 1 == steps.size()
                                ? to
                                : LevelPoint{roundToHundredths(from.x + t * (to.x - from.x)),
                                             roundToHundredths(from.y + t * (to.y - from.y))};
      points.push_back({at, angle, previous});
      previous = static_cast<int>(points.size()) - 1;
    }
  }
  return points;
}

std::vector<int> shuffledSlots(const LevelSummary& summary, uint64_t seed) {
  std::vector<int> slots;
  for (int slot : summary.slots) {
    const bool parked = std::any_of(summary.parked.begin(), summary.parked.end(),
                                    [&](const GuidePoint& p) { return p.slot == slot; });
    if (slot != summary.first.slot && slot != summary.goal.slot && !parked) slots.push_back(slot);
  }
  SplitMix random(seed);
  for (size_t i = slots.size(); i > 1; --i) {
    std::swap(slots[i - 1], slots[random.next() % i]);
  }
  return slots;
}

// A finger walking on from the newest footprint enters the next point's box while still in the
// newest one's: it takes the newest back and lays the lowest free slot under it within reach of
// the footprint before. Where that reaches the next point too, the newest must be numbered lower
// or the trail skips it. Per point: the point that must carry the lower number, or -1.
std::vector<int> numberedBefore(const std::vector<RoadPoint>& road, double reach) {
  std::vector<int> before(road.size(), -1);
  for (size_t next = 0; next < road.size(); ++next) {
    const int newest = road[next].previous;
    if (newest < 0) continue;
    const int behind = road[static_cast<size_t>(newest)].previous;
    if (behind < 0) continue;
    if (length(road[static_cast<size_t>(behind)].at, road[next].at) < reach + kRoundingSlack) {
      before[next] = newest;
    }
  }
  return before;
}

// The points that must be numbered below the goal (each before the next, the last before the
// goal) trade any number above the goal's for the highest one below it held elsewhere.
void numberBelowGoal(std::vector<int>& slots, const std::vector<int>& before, size_t goal,
                     const std::vector<bool>& fixed) {
  std::vector<bool> chain(slots.size(), false);
  for (int at = before[goal]; at >= 0; at = before[static_cast<size_t>(at)]) {
    chain[static_cast<size_t>(at)] = true;
  }
  for (size_t at = 0; at < slots.size(); ++at) {
    if (!chain[at] || slots[at] < slots[goal]) continue;
    int trade = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (chain[i] || fixed[i] || slots[i] > slots[goal]) continue;
      if (trade < 0 || slots[i] > slots[static_cast<size_t>(trade)]) trade = static_cast<int>(i);
    }
    if (trade < 0) fail("the goal's slot is too low for the points that must come before it");
    std::swap(slots[at], slots[static_cast<size_t>(trade)]);
  }
}

// Slot of every road point: slot 1 and the goal at the road's ends, the shuffled numbers on the
// rest, traded where `numberedBefore` asks for a lower number first. A trade puts the lower of two
// numbers on the point nearer slot 1, so the trades come to an end.
std::vector<int> numberRoad(const std::vector<RoadPoint>& road, const LevelSummary& summary,
                            uint64_t seed) {
  std::vector<int> slots(road.size(), 0);
  std::vector<bool> fixed(road.size(), true);
  const std::vector<int> shuffled = shuffledSlots(summary, seed);
  size_t next = 0;
  size_t goal = 0;
  for (size_t i = 0; i < road.size(); ++i) {
    if (samePoint(road[i].at, {summary.first.x, summary.first.y})) {
      slots[i] = summary.first.slot;
    } else if (samePoint(road[i].at, {summary.goal.x, summary.goal.y})) {
      slots[i] = summary.goal.slot;
      goal = i;
    } else {
      slots[i] = shuffled.at(next++);
      fixed[i] = false;
    }
  }
  const std::vector<int> before = numberedBefore(road, summary.reach);
  numberBelowGoal(slots, before, goal, fixed);
  for (bool traded = true; traded;) {
    traded = false;
    for (size_t i = 0; i < road.size(); ++i) {
      const int earlier = before[i];
      if (earlier < 0 || fixed[i] || fixed[static_cast<size_t>(earlier)]) continue;
      if (slots[static_cast<size_t>(earlier)] < slots[i]) continue;
      std::swap(slots[static_cast<size_t>(earlier)], slots[i]);
      traded = true;
    }
  }
  return slots;
}

LevelPoint parsePoint(const std::string& text, const std::string& where) {
  std::istringstream fields(text);
  LevelPoint point{};
  std::string rest;
  if (!(fields >> point.x >> point.y) || (fields >> rest)) fail(where + ": expected \"x y\"");
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) fail(where + ": not a number");
  return point;
}

GuidePoint parseGuidePoint(const std::string& text, const std::string& where) {
  std::istringstream fields(text);
  GuidePoint point{};
  std::string rest;
  if (!(fields >> point.slot >> point.x >> point.y >> point.angle) || (fields >> rest)) {
    fail(where + ": expected \"slot x y angle\"");
  }
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) fail(where + ": not a number");
  if (point.angle % 90 != 0 || point.angle < 0 || point.angle > 270) {
    fail(where + ": the angle must be 0, 90, 180 or 270");
  }
  return point;
}

// The road points with their slots, in road order.
std::vector<GuidePoint> numberedPoints(const std::vector<RoadPoint>& road,
                                       const LevelSummary& summary, uint64_t seed) {
  const std::vector<int> slots = numberRoad(road, summary, seed);
  std::vector<GuidePoint> points;
  for (size_t i = 0; i < road.size(); ++i) {
    points.push_back({slots[i], road[i].at.x, road[i].at.y, road[i].angle});
  }
  return points;
}

std::vector<GuidePoint> sortedBySlot(std::vector<GuidePoint> points) {
  std::sort(points.begin(), points.end(),
            [](const GuidePoint& a, const GuidePoint& b) { return a.slot < b.slot; });
  return points;
}

}  // namespace

Sketch parseSketch(std::istream& in, const std::string& source) {
  Sketch sketch;
  bool listing = false;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = source + ":" + std::to_string(number);
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string word;
    if (!(fields >> word)) continue;
    if (word == "level") {
      std::string rest;
      if (sketch.level != 0 || !(fields >> sketch.level) || (fields >> rest) || sketch.level < 1 ||
          sketch.level > kLevelCount) {
        fail(where + ": expected one \"level N\" with N from 1 to " + std::to_string(kLevelCount));
      }
    } else if (word == "points") {
      if (listing || !sketch.roads.empty()) {
        fail(where + ": a sketch lists its points once, or has roads");
      }
      listing = true;
    } else if (word == "main" || word == "branch") {
      const bool main = word == "main";
      const bool hasMain = std::any_of(sketch.roads.begin(), sketch.roads.end(),
                                       [](const SketchRoad& road) { return road.main; });
      if (listing) fail(where + ": a sketch lists its points once, or has roads");
      if (main == hasMain || (main && !sketch.roads.empty())) {
        fail(where + ": the main road comes first and only once");
      }
      sketch.roads.push_back({main, {}, number});
    } else if (listing) {
      sketch.listedPoints.push_back(parseGuidePoint(line, where));
    } else if (sketch.roads.empty()) {
      fail(where + ": a point before any road");
    } else {
      sketch.roads.back().knots.push_back(parsePoint(line, where));
    }
  }
  if (sketch.level == 0) fail(source + ": no \"level N\" line");
  if (listing) {
    if (sketch.listedPoints.empty()) fail(source + ": the points block lists no point");
    return sketch;
  }
  if (sketch.roads.empty()) fail(source + ": no main road");
  for (const SketchRoad& road : sketch.roads) {
    if (road.knots.size() < 2) {
      fail(source + ":" + std::to_string(road.line) + ": a road needs at least two points");
    }
  }
  return sketch;
}

std::vector<GuidePoint> layOutLevel(const Sketch& sketch, const LevelSummary& summary) {
  if (!sketch.listedPoints.empty()) return sketch.listedPoints;
  std::vector<SketchRoad> roads = sketch.roads;
  const auto& main = roads.front().knots;
  if (!samePoint(main.front(), {summary.first.x, summary.first.y})) {
    fail("the main road must start at slot 1's point");
  }
  if (!samePoint(main.back(), {summary.goal.x, summary.goal.y})) {
    fail("the main road must end at the goal's point");
  }
  if (walkingAngle(main[0], main[1]) != summary.first.angle) {
    fail("the main road must leave slot 1 turned " + std::to_string(summary.first.angle));
  }
  if (walkingAngle(main[main.size() - 2], main.back()) != summary.goal.angle) {
    fail("the main road must reach the goal turned " + std::to_string(summary.goal.angle));
  }
  for (size_t branch = 1; branch < roads.size(); ++branch) joinBranch(roads, branch);

  const int wanted = static_cast<int>(summary.slots.size() - summary.parked.size());
  const std::vector<RoadPoint> road =
      sampleRoads(roads, fitSteps(roads, planSteps(roads, summary.reach), wanted));
  std::vector<GuidePoint> points =
      numberedPoints(road, summary, static_cast<uint64_t>(summary.level));
  points.insert(points.end(), summary.parked.begin(), summary.parked.end());
  return sortedBySlot(std::move(points));
}

DrawnLayout layOutDrawnRoads(std::vector<SketchRoad> roads, LevelPoint goal, float reach,
                             uint64_t seed) {
  if (roads.empty() || !roads.front().main || roads.front().knots.size() < 2) {
    fail("a road needs a main road of at least two points");
  }
  for (size_t branch = 1; branch < roads.size(); ++branch) joinBranch(roads, branch);
  const std::vector<RoadPoint> road = sampleRoads(roads, planSteps(roads, reach));
  if (indexOf(road, goal) < 0) fail("the goal is not a point of the road");
  const auto count = static_cast<int>(road.size());
  const LevelPoint first = roads.front().knots.front();
  const int goalSlot = count;
  const LevelSummary summary{
      0,
      slotRange(1, count),
      {1, first.x, first.y, road.front().angle},
      {goalSlot, goal.x, goal.y, road[static_cast<size_t>(indexOf(road, goal))].angle},
      {},
      reach,
      first,
      goal,
      false};
  return {sortedBySlot(numberedPoints(road, summary, seed)), goalSlot};
}

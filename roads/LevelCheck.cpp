#include "LevelCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <numeric>
#include <optional>

namespace {

constexpr float kPictureWidth = 1024.0f;
constexpr float kPictureHeight = 768.0f;
constexpr float kSpacingLow = 27.0f;
constexpr float kSpacingHigh = 44.0f;
constexpr float kMedianLow = 31.0f;
constexpr float kMedianHigh = 37.0f;
constexpr float kStartLow = 30.0f;
constexpr float kStartHigh = 52.0f;
constexpr float kFinishLow = 19.0f;
constexpr float kFinishHigh = 30.0f;
// Points of one road closer than the clearance are at most this many neighbours apart.
constexpr int kClearanceHops = 3;
// Two neighbours of a point form a turn when the angle between them at the point is under 150
// degrees; straight on is 180.
constexpr float kTurnCosine = -0.866f;
// Consecutive slot numbers may be road neighbours only this often on authored levels, in percent.
constexpr float kOrderedPercentAllowed = 20.0f;

float distance(float ax, float ay, float bx, float by) {
  const float dx = ax - bx;
  const float dy = ay - by;
  return std::sqrt(dx * dx + dy * dy);
}

float distance(const GuidePoint& a, const GuidePoint& b) {
  return distance(a.x, a.y, b.x, b.y);
}

std::string formatNumber(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

// The direction a footprint faces when walking from `from` to `to`: 0 down, 270 right, 180 up,
// 90 left. Both angles of a diagonal within a unit of 45 degrees count.
std::vector<int> walkingAngles(const GuidePoint& from, const GuidePoint& to) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const int vertical = dy < 0 ? 0 : 180;
  const int horizontal = dx > 0 ? 270 : 90;
  if (std::fabs(std::fabs(dx) - std::fabs(dy)) < 1.0f) return {vertical, horizontal};
  return {std::fabs(dy) > std::fabs(dx) ? vertical : horizontal};
}

// A place on the board: one or more slots standing on the same point.
struct Node {
  GuidePoint point;
  std::vector<int> slots;
};

class Checker {
 public:
  Checker(const LevelSummary& summary, std::span<const GuidePoint> points)
      : summary_(summary), points_(points.begin(), points.end()) {}

  LevelCheckResult run() {
    checkSlots();
    checkExactPoints();
    checkParkedAndPicture();
    buildNodes();
    buildGraphs();
    measure();
    measureCorners();
    checkReachable();
    checkLoopsAndClearance();
    checkMarkers();
    checkWalkingAngles();
    checkNoPointSteppedOver();
    checkSettingsCorner();
    if (summary_.authored) {
      checkPlayArea();
      checkSpacing();
      checkShuffled();
      checkCornersCanBeCut();
    }
    return {stats_, faults_};
  }

 private:
  void fault(std::vector<int> slots, std::string rule) {
    faults_.push_back({std::move(slots), std::move(rule)});
  }

  std::optional<GuidePoint> find(int slot) const {
    for (const GuidePoint& point : points_) {
      if (point.slot == slot) return point;
    }
    return std::nullopt;
  }

  bool isParked(const GuidePoint& point) const {
    return std::any_of(summary_.parked.begin(), summary_.parked.end(),
                       [&](const GuidePoint& parked) { return parked.slot == point.slot; });
  }

  void checkSlots() {
    std::map<int, int> listed;
    for (const GuidePoint& point : points_) ++listed[point.slot];
    for (const auto& [slot, times] : listed) {
      if (times > 1) fault({slot}, "slot listed " + std::to_string(times) + " times");
      if (slot < 1 || slot > 190) fault({slot}, "slot outside 1 to 190");
    }
    if (points_.size() != summary_.slots.size()) {
      fault({}, "lists " + std::to_string(points_.size()) + " slots, expected " +
                    std::to_string(summary_.slots.size()));
    }
    std::vector<int> missing;
    for (int slot : summary_.slots) {
      if (listed.count(slot) == 0) missing.push_back(slot);
    }
    if (!missing.empty()) fault(missing, "slots missing");
    std::vector<int> unexpected;
    for (const auto& [slot, times] : listed) {
      if (!std::binary_search(summary_.slots.begin(), summary_.slots.end(), slot)) {
        unexpected.push_back(slot);
      }
    }
    if (!unexpected.empty()) fault(unexpected, "slots not in the level's numbering");
    for (const GuidePoint& point : points_) {
      if (point.angle != 0 && point.angle != 90 && point.angle != 180 && point.angle != 270) {
        fault({point.slot}, "angle " + std::to_string(point.angle) + " is not 0, 90, 180 or 270");
      }
    }
  }

  void checkExactPoint(const GuidePoint& expected, const char* what) {
    const std::optional<GuidePoint> point = find(expected.slot);
    if (!point || point->x != expected.x || point->y != expected.y ||
        point->angle != expected.angle) {
      fault({expected.slot}, std::string(what) + " is not at (" + formatNumber(expected.x) + ", " +
                                 formatNumber(expected.y) + ") turned " +
                                 std::to_string(expected.angle));
    }
  }

  void checkExactPoints() {
    checkExactPoint(summary_.first, "slot 1");
    checkExactPoint(summary_.goal, "the goal");
    for (const GuidePoint& parked : summary_.parked) checkExactPoint(parked, "the parked slot");
  }

  void checkParkedAndPicture() {
    for (const GuidePoint& point : points_) {
      const bool inside =
          point.x >= 0 && point.x <= kPictureWidth && point.y >= 0 && point.y <= kPictureHeight;
      if (!inside && !isParked(point)) fault({point.slot}, "stands outside the picture");
    }
  }

  // Slots closer than the occupancy radius act as one point; only exact sharing is meant.
  void buildNodes() {
    for (const GuidePoint& point : points_) {
      if (isParked(point)) continue;
      auto same = std::find_if(nodes_.begin(), nodes_.end(), [&](const Node& node) {
        return distance(node.point, point) < kOccupancyRadius;
      });
      if (same == nodes_.end()) {
        nodes_.push_back({point, {point.slot}});
        continue;
      }
      if (same->point.x != point.x || same->point.y != point.y) {
        fault({same->slots.front(), point.slot},
              "closer than " + formatNumber(kOccupancyRadius) + " units but not the same point");
      }
      same->slots.push_back(point.slot);
    }
  }

  int nodeOfSlot(int slot) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const auto& slots = nodes_[i].slots;
      if (std::find(slots.begin(), slots.end(), slot) != slots.end()) return static_cast<int>(i);
    }
    return -1;
  }

  float nodeDistance(size_t a, size_t b) const {
    return distance(nodes_[a].point, nodes_[b].point);
  }

  // Reach graph: the steps a footprint may take. Skeleton: the reach steps with no third point
  // nearer to both ends, which are the consecutive points along a road.
  void buildGraphs() {
    const size_t count = nodes_.size();
    reach_.assign(count, {});
    skeleton_.assign(count, {});
    for (size_t a = 0; a < count; ++a) {
      for (size_t b = a + 1; b < count; ++b) {
        const float ab = nodeDistance(a, b);
        if (ab >= summary_.reach) continue;
        reach_[a].push_back(static_cast<int>(b));
        reach_[b].push_back(static_cast<int>(a));
        bool between = false;
        for (size_t c = 0; c < count && !between; ++c) {
          between = c != a && c != b && std::max(nodeDistance(a, c), nodeDistance(b, c)) < ab;
        }
        if (!between) {
          skeleton_[a].push_back(static_cast<int>(b));
          skeleton_[b].push_back(static_cast<int>(a));
          neighbourPairs_.push_back({static_cast<int>(a), static_cast<int>(b)});
        }
      }
    }
    start_ = nodeOfSlot(1);
    goal_ = nodeOfSlot(summary_.goal.slot);
  }

  static std::vector<int> hops(const std::vector<std::vector<int>>& graph, int from,
                               std::vector<int>* parents = nullptr) {
    std::vector<int> result(graph.size(), -1);
    if (parents) parents->assign(graph.size(), -1);
    if (from < 0) return result;
    std::deque<int> queue{from};
    result[static_cast<size_t>(from)] = 0;
    while (!queue.empty()) {
      const int at = queue.front();
      queue.pop_front();
      for (int next : graph[static_cast<size_t>(at)]) {
        if (result[static_cast<size_t>(next)] >= 0) continue;
        result[static_cast<size_t>(next)] = result[static_cast<size_t>(at)] + 1;
        if (parents) (*parents)[static_cast<size_t>(next)] = at;
        queue.push_back(next);
      }
    }
    return result;
  }

  void measure() {
    stats_.points = static_cast<int>(points_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const int degree = static_cast<int>(skeleton_[i].size());
      const bool end = static_cast<int>(i) == start_ || static_cast<int>(i) == goal_;
      if (degree == 1 && !end) ++stats_.deadEnds;
      stats_.branches += std::max(0, degree - 2);
    }
    std::vector<float> lengths;
    for (const auto& [a, b] : neighbourPairs_) {
      lengths.push_back(nodeDistance(static_cast<size_t>(a), static_cast<size_t>(b)));
    }
    if (lengths.empty()) return;
    std::sort(lengths.begin(), lengths.end());
    stats_.minNeighbour = lengths.front();
    stats_.maxNeighbour = lengths.back();
    const size_t middle = lengths.size() / 2;
    stats_.medianNeighbour =
        lengths.size() % 2 == 1 ? lengths[middle] : (lengths[middle - 1] + lengths[middle]) / 2.0f;
    const auto spaced = std::count_if(lengths.begin(), lengths.end(), [](float length) {
      return length >= kSpacingLow && length <= kSpacingHigh;
    });
    stats_.spacedPercent = 100.0f * static_cast<float>(spaced) / static_cast<float>(lengths.size());
  }

  // Every pair of road neighbours that turn at a point, with the point between them.
  std::vector<std::array<int, 3>> turns() const {
    std::vector<std::array<int, 3>> result;
    for (size_t c = 0; c < nodes_.size(); ++c) {
      const auto& around = skeleton_[c];
      const GuidePoint& at = nodes_[c].point;
      for (size_t i = 0; i < around.size(); ++i) {
        for (size_t j = i + 1; j < around.size(); ++j) {
          const GuidePoint& p = nodes_[static_cast<size_t>(around[i])].point;
          const GuidePoint& q = nodes_[static_cast<size_t>(around[j])].point;
          const float dot = (p.x - at.x) * (q.x - at.x) + (p.y - at.y) * (q.y - at.y);
          if (dot > kTurnCosine * distance(p, at) * distance(q, at)) {
            result.push_back({around[i], static_cast<int>(c), around[j]});
          }
        }
      }
    }
    return result;
  }

  float turnSpan(const std::array<int, 3>& turn) const {
    return nodeDistance(static_cast<size_t>(turn[0]), static_cast<size_t>(turn[2]));
  }

  void measureCorners() {
    for (const auto& turn : turns())
      stats_.widestCorner = std::max(stats_.widestCorner, turnSpan(turn));
  }

  // A finger that cuts a corner over the point before it re-lays that point; the point after the
  // corner must then be within reach of it, or the trail waits until the finger goes back.
  void checkCornersCanBeCut() {
    const float limit = summary_.reach - kCornerCutMargin;
    for (const auto& turn : turns()) {
      const float span = turnSpan(turn);
      if (span < limit) continue;
      fault({firstSlot(turn[0]), firstSlot(turn[1]), firstSlot(turn[2])},
            "the corner cannot be cut: the points either side of the turn stand " +
                formatNumber(span) + " apart, needs under " + formatNumber(limit));
    }
  }

  void checkReachable() {
    const std::vector<int> fromStart = hops(reach_, start_);
    if (start_ < 0 || goal_ < 0 || fromStart[static_cast<size_t>(goal_)] < 0) {
      fault({1, summary_.goal.slot},
            "the goal cannot be reached from slot 1 in steps shorter than " +
                formatNumber(summary_.reach));
    } else {
      stats_.trailFootprints = fromStart[static_cast<size_t>(goal_)] + 1;
    }
    std::vector<int> stranded;
    for (size_t i = 0; i < nodes_.size() && start_ >= 0; ++i) {
      if (fromStart[i] < 0)
        stranded.insert(stranded.end(), nodes_[i].slots.begin(), nodes_[i].slots.end());
    }
    std::sort(stranded.begin(), stranded.end());
    if (!stranded.empty()) fault(stranded, "cannot be reached from slot 1");
  }

  // Roads that touch by accident show as loops in the skeleton or as points of one road close to
  // far-off points of another.
  void checkLoopsAndClearance() {
    std::vector<int> group(nodes_.size());
    std::iota(group.begin(), group.end(), 0);
    auto root = [&](int node) {
      while (group[static_cast<size_t>(node)] != node) node = group[static_cast<size_t>(node)];
      return node;
    };
    for (const auto& [a, b] : neighbourPairs_) {
      const int ra = root(a);
      const int rb = root(b);
      if (ra == rb) {
        fault({firstSlot(a), firstSlot(b)}, "the road closes a loop here");
      } else {
        group[static_cast<size_t>(ra)] = rb;
      }
    }
    for (size_t a = 0; a < nodes_.size(); ++a) {
      const std::vector<int> along = hops(skeleton_, static_cast<int>(a));
      for (size_t b = a + 1; b < nodes_.size(); ++b) {
        const bool far = along[b] < 0 || along[b] > kClearanceHops;
        if (far && nodeDistance(a, b) < kRoadClearance) {
          fault({firstSlot(static_cast<int>(a)), firstSlot(static_cast<int>(b))},
                "points of different roads closer than " + formatNumber(kRoadClearance));
        }
      }
    }
  }

  int firstSlot(int node) const { return nodes_[static_cast<size_t>(node)].slots.front(); }

  void checkMarker(const GuidePoint& point, LevelPoint anchor, float low, float high,
                   const char* what) {
    const float gap = distance(point.x, point.y, anchor.x, anchor.y);
    if (gap < low || gap > high) {
      fault({point.slot}, formatNumber(gap) + " units from the " + what + " anchor, not " +
                              formatNumber(low) + " to " + formatNumber(high));
    }
  }

  void checkMarkers() {
    checkMarker(summary_.first, summary_.start, kStartLow, kStartHigh, "Start marker's");
    checkMarker(summary_.goal, summary_.finish, kFinishLow, kFinishHigh, "Finish marker's");
  }

  // Walking out from slot 1 along the road, every footprint faces the way it came or, at a turn,
  // the way it goes on.
  void checkWalkingAngles() {
    std::vector<int> parents;
    hops(skeleton_, start_, &parents);
    std::vector<std::vector<int>> allowed(nodes_.size());
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (parents[i] < 0) continue;
      const auto parent = static_cast<size_t>(parents[i]);
      const std::vector<int> coming = walkingAngles(nodes_[parent].point, nodes_[i].point);
      allowed[i].insert(allowed[i].end(), coming.begin(), coming.end());
      allowed[parent].insert(allowed[parent].end(), coming.begin(), coming.end());
    }
    std::vector<int> wrong;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      if (allowed[i].empty()) continue;
      for (int slot : nodes_[i].slots) {
        const int angle = find(slot)->angle;
        if (std::find(allowed[i].begin(), allowed[i].end(), angle) == allowed[i].end()) {
          wrong.push_back(slot);
        }
      }
    }
    std::sort(wrong.begin(), wrong.end());
    if (!wrong.empty()) fault(wrong, "angle does not follow the walking direction");
  }

  int lowestSlot(int node) const {
    const auto& slots = nodes_[static_cast<size_t>(node)].slots;
    return *std::min_element(slots.begin(), slots.end());
  }

  // Walking out from slot 1, a finger entering the next point's box while still in the newest
  // footprint's takes the newest back and lays the lowest free slot under it within reach of the
  // footprint before. Where that reach takes in the next point too, the newest must be numbered
  // lower, or the trail steps over it.
  void checkNoPointSteppedOver() {
    std::vector<int> parents;
    hops(skeleton_, start_, &parents);
    for (size_t next = 0; next < nodes_.size(); ++next) {
      const int newest = parents[next];
      if (newest < 0) continue;
      const int behind = parents[static_cast<size_t>(newest)];
      if (behind < 0) continue;
      const float span = nodeDistance(static_cast<size_t>(behind), next);
      if (span >= summary_.reach || lowestSlot(newest) < lowestSlot(static_cast<int>(next))) {
        continue;
      }
      fault({lowestSlot(behind), lowestSlot(newest), lowestSlot(static_cast<int>(next))},
            "a finger on the road steps over the middle one: the last stands " +
                formatNumber(span) + " from the first, within reach, with the lower number");
    }
  }

  void checkSettingsCorner() {
    std::vector<int> covered;
    for (const Node& node : nodes_) {
      if (node.point.x < kSettingsRight && node.point.y > kSettingsBottom) {
        covered.insert(covered.end(), node.slots.begin(), node.slots.end());
      }
    }
    if (!covered.empty()) fault(covered, "under the settings button's corner");
  }

  void checkPlayArea() {
    std::vector<int> outside;
    for (const Node& node : nodes_) {
      const GuidePoint& p = node.point;
      if (p.x < kPlayLeft || p.x > kPlayRight || p.y < kPlayBottom || p.y > kPlayTop) {
        outside.insert(outside.end(), node.slots.begin(), node.slots.end());
      }
    }
    if (!outside.empty()) fault(outside, "outside the play area x 30 to 994, y 60 to 740");
  }

  void checkSpacing() {
    if (stats_.spacedPercent < kSpacedPercentRequired) {
      fault({}, "only " + formatNumber(stats_.spacedPercent) +
                    "% of neighbours stand 27 to 44 apart, needs " +
                    formatNumber(kSpacedPercentRequired) + "%");
    }
    if (stats_.medianNeighbour < kMedianLow || stats_.medianNeighbour > kMedianHigh) {
      fault({},
            "median neighbour distance " + formatNumber(stats_.medianNeighbour) + ", not 31 to 37");
    }
  }

  void checkShuffled() {
    int pairs = 0;
    int ordered = 0;
    for (size_t i = 0; i < nodes_.size(); ++i) {
      for (int slot : nodes_[i].slots) {
        const int next = nodeOfSlot(slot + 1);
        if (next < 0) continue;
        ++pairs;
        const auto& around = skeleton_[i];
        if (next == static_cast<int>(i) ||
            std::find(around.begin(), around.end(), next) != around.end()) {
          ++ordered;
        }
      }
    }
    if (pairs > 0 &&
        100.0f * static_cast<float>(ordered) / static_cast<float>(pairs) > kOrderedPercentAllowed) {
      fault({}, "slot numbers follow the road: " + std::to_string(ordered) + " of " +
                    std::to_string(pairs) + " consecutive numbers are neighbours");
    }
  }

  const LevelSummary& summary_;
  std::vector<GuidePoint> points_;
  std::vector<Node> nodes_;
  std::vector<std::vector<int>> reach_;
  std::vector<std::vector<int>> skeleton_;
  std::vector<std::pair<int, int>> neighbourPairs_;
  int start_ = -1;
  int goal_ = -1;
  LevelStats stats_;
  std::vector<LevelFault> faults_;
};

}  // namespace

LevelCheckResult checkLevel(const LevelSummary& summary, std::span<const GuidePoint> points) {
  return Checker(summary, points).run();
}

std::string describeLevel(int level, const LevelStats& stats) {
  return "level " + std::to_string(level) + ": " + std::to_string(stats.points) + " points, " +
         std::to_string(stats.deadEnds) + " dead ends, " + std::to_string(stats.branches) +
         " branches, shortest trail " + std::to_string(stats.trailFootprints) +
         " footprints, neighbours " + formatNumber(stats.minNeighbour) + " to " +
         formatNumber(stats.maxNeighbour) + " apart (median " +
         formatNumber(stats.medianNeighbour) + ", " + formatNumber(stats.spacedPercent) +
         "% within 27 to 44), corners cut across " + formatNumber(stats.widestCorner) + " at most";
}

std::string describeFault(int level, const LevelFault& fault) {
  std::string text = "level " + std::to_string(level) + ": ";
  if (!fault.slots.empty()) {
    text += fault.slots.size() == 1 ? "slot " : "slots ";
    for (size_t i = 0; i < fault.slots.size(); ++i) {
      text += (i == 0 ? "" : ", ") + std::to_string(fault.slots[i]);
    }
    text += ": ";
  }
  return text + fault.rule;
}

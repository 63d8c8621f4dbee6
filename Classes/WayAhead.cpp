#include "WayAhead.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

std::vector<GuidePoint> wayAhead(int level, int from, const std::vector<int>& taken, int steps) {
  if (level < 1 || level > kLevelCount) return {};
  std::map<int, GuidePoint> points;
  for (const GuidePoint& p : guidePointsOfLevel(level)) points[p.slot] = p;
  const int goal = kStepCounts[level - 1];
  if (!points.count(from) || !points.count(goal)) return {};
  const float reach = stepReachOfLevel(level);
  auto near = [reach](const GuidePoint& a, const GuidePoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y) < reach;
  };
  // Breadth first, so the first way found to the goal is a shortest one.
  std::map<int, int> cameFrom{{from, 0}};
  std::deque<int> open{from};
  while (!open.empty() && !cameFrom.count(goal)) {
    const int at = open.front();
    open.pop_front();
    for (const auto& [slot, point] : points) {
      if (cameFrom.count(slot) || !near(points[at], point)) continue;
      if (std::find(taken.begin(), taken.end(), slot) != taken.end()) continue;
      cameFrom[slot] = at;
      open.push_back(slot);
    }
  }
  if (from == goal || !cameFrom.count(goal)) return {};
  std::vector<GuidePoint> way;
  for (int at = goal; at != from; at = cameFrom[at]) way.push_back(points[at]);
  std::reverse(way.begin(), way.end());
  if (static_cast<int>(way.size()) > steps)
    way.resize(static_cast<std::size_t>(std::max(0, steps)));
  return way;
}

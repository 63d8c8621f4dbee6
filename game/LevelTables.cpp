#include "LevelTables.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "LevelDef.h"

std::vector<int> shortestTrail(int level, int goal, int start) {
  const LevelDef* def = levelDef(level);
  if (!def) return {};
  std::map<int, LevelPoint> points;
  for (const GuidePoint& p : def->guidePoints) points[p.slot] = {p.x, p.y};
  const float reach = def->stepReach;
  auto distance = [](LevelPoint a, LevelPoint b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  // Breadth first, so the first way found to a slot is a shortest one.
  std::map<int, int> from{{start, 0}};
  std::deque<int> open{start};
  while (!open.empty()) {
    const int at = open.front();
    open.pop_front();
    if (at == goal) break;
    for (const auto& [slot, point] : points) {
      if (from.count(slot) || distance(points[at], point) >= reach) continue;
      from[slot] = at;
      open.push_back(slot);
    }
  }
  if (!from.count(goal)) return {};
  std::vector<int> trail;
  for (int at = goal; at != 0; at = from[at]) trail.push_back(at);
  std::reverse(trail.begin(), trail.end());
  return trail;
}

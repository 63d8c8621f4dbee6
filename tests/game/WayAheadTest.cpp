// The road ahead as plain data: the next guide points towards the goal, around taken ones.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelTables.h"
#include "WayAhead.h"

namespace {

std::vector<int> slotsOf(const std::vector<GuidePoint>& way) {
  std::vector<int> slots;
  for (const GuidePoint& p : way) slots.push_back(p.slot);
  return slots;
}

GuidePoint pointOf(int level, int slot) {
  for (const GuidePoint& p : guidePointsOfLevel(level)) {
    if (p.slot == slot) return p;
  }
  return {0, 0, 0, 0};
}

TEST(WayAhead, FollowsTheShortestTrailFromAnyPointOfItOnEveryLevel) {
  for (int level = 1; level <= kLevelCount; ++level) {
    const int goal = kStepCounts[level - 1];
    const std::vector<int> road = shortestTrail(level, goal);
    ASSERT_GT(road.size(), 5u) << "level " << level;
    for (std::size_t at : {std::size_t{0}, road.size() / 2}) {
      const std::vector<int> taken(road.begin(), road.begin() + at + 1);
      const std::vector<GuidePoint> way = wayAhead(level, road[at], taken, 3);
      ASSERT_EQ(way.size(), 3u) << "level " << level;
      const float reach = stepReachOfLevel(level);
      GuidePoint before = pointOf(level, road[at]);
      for (std::size_t i = 0; i < way.size(); ++i) {
        EXPECT_LT(std::hypot(way[i].x - before.x, way[i].y - before.y), reach);
        const GuidePoint table = pointOf(level, way[i].slot);
        EXPECT_EQ(way[i].angle, table.angle);
        // Each step is one nearer the goal than the step before.
        EXPECT_EQ(shortestTrail(level, goal, way[i].slot).size(), road.size() - at - 1 - i)
            << "level " << level << " step " << i;
        before = way[i];
      }
    }
  }
}

TEST(WayAhead, EndsAtTheGoalAndIsEmptyWhereThereIsNoWay) {
  const int goal = kStepCounts[0];
  const std::vector<int> road = shortestTrail(1, goal);
  const int last = road[road.size() - 2];
  std::vector<int> aroundSecond;
  const GuidePoint second = pointOf(1, road[1]);
  for (const GuidePoint& p : guidePointsOfLevel(1)) {
    if (std::hypot(p.x - second.x, p.y - second.y) < stepReachOfLevel(1))
      aroundSecond.push_back(p.slot);
  }
  struct Case {
    const char* what;
    int level;
    int from;
    std::vector<int> taken;
    int steps;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"a step before the goal", 1, last, {last}, 3, {goal}},
      {"at the goal", 1, goal, {}, 3, {}},
      {"every neighbour taken", 1, road[1], aroundSecond, 3, {}},
      {"no steps asked", 1, 1, {1}, 0, {}},
      {"a slot the level has not", 1, 0, {}, 3, {}},
      {"a level outside 1-10", 11, 1, {}, 3, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(slotsOf(wayAhead(c.level, c.from, c.taken, c.steps)), c.expected) << c.what;
  }
}

}  // namespace

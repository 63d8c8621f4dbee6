// Children's finger paths on every level with few move events a second, as a busy browser
// merges them: the trail follows the road between the points. And straight jumps between two
// parts of a road that are close but not joined, which lay nothing.
//
// The paths come from one seeded generator (ChildFinger): the careful child moves at 300-900
// px/s with a 5-8 px wobble, rounds corners by at most 6 px, lifts once and goes back 3 road
// points; the sloppy child moves at 1500-3000 px/s with a 14-20 px wobble, cuts corners by up
// to 16 px, lifts twice and goes back 5 points. The same path of a level is sampled at 60, 20
// and 13 moves a second.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <limits>

#include "ChildFinger.h"
#include "LevelTables.h"
#include "Trail.h"
#include "TrailHelpers.h"

namespace game_test {
namespace {

struct SparseCase {
  bool sloppy;
  double movesPerSecond;
  // Levels the child must finish on the first try.
  int finished;
};

void PrintTo(const SparseCase& c, std::ostream* os) {
  *os << (c.sloppy ? "sloppy" : "careful") << "_at_" << c.movesPerSecond;
}

// Plays one path on a fresh trail; true when it reached the goal.
bool finishesOnFirstTry(int level, const std::vector<FingerEvent>& path) {
  Trail trail = Trail::ofLevel(level);
  for (const FingerEvent& e : path) {
    switch (e.kind) {
      case FingerEvent::Kind::Down:
        trail.touchDown(e.at);
        break;
      case FingerEvent::Kind::Move:
        trail.moveTo(e.at);
        break;
      case FingerEvent::Kind::Up:
        trail.lift(e.at);
        break;
    }
    if (trail.reachedGoal()) return true;
  }
  return false;
}

class SparseTracingTest : public ::testing::TestWithParam<SparseCase> {};

TEST_P(SparseTracingTest, AChildFinishesTheLevelsOnTheFirstTry) {
  const SparseCase c = GetParam();
  const ChildStyle style = c.sloppy ? sloppyChild() : carefulChild();
  int finished = 0;
  for (int level = 1; level <= kLevelCount; ++level) {
    const std::uint64_t seed = static_cast<std::uint64_t>(level * 10 + c.sloppy);
    const std::vector<FingerEvent> path =
        childPath(childRoad(level), style, c.movesPerSecond, seed);
    if (finishesOnFirstTry(level, path)) {
      ++finished;
    } else {
      std::cout << style.name << " child at " << c.movesPerSecond << " moves/s: level " << level
                << " not finished\n";
    }
  }
  std::cout << style.name << " child at " << c.movesPerSecond << " moves/s: " << finished << " of "
            << kLevelCount << " levels on the first try\n";
  EXPECT_GE(finished, c.finished);
}

INSTANTIATE_TEST_SUITE_P(Children, SparseTracingTest,
                         ::testing::Values(SparseCase{false, 60, 10}, SparseCase{false, 20, 10},
                                           SparseCase{false, 13, 10}, SparseCase{true, 60, 10},
                                           SparseCase{true, 20, 10}, SparseCase{true, 13, 9}));

// Road lengths from `from` to every guide of `level` over all its points, each step within
// reach.
std::array<float, Trail::kGuideSlots + 1> roadLengths(const Trail& trail, int from) {
  std::array<float, Trail::kGuideSlots + 1> length;
  length.fill(std::numeric_limits<float>::infinity());
  std::array<bool, Trail::kGuideSlots + 1> done{};
  length[from] = 0;
  for (;;) {
    int at = 0;
    for (int s = 1; s <= Trail::kGuideSlots; ++s) {
      if (trail.hasGuide(s) && !done[s] && (at == 0 || length[s] < length[at])) at = s;
    }
    if (at == 0 || length[at] == std::numeric_limits<float>::infinity()) return length;
    done[at] = true;
    for (int s = 1; s <= Trail::kGuideSlots; ++s) {
      if (!trail.hasGuide(s)) continue;
      const float step = trail.guidePosition(at).distance(trail.guidePosition(s));
      if (step < trail.reach()) length[s] = std::min(length[s], length[at] + step);
    }
  }
}

// True when the straight line from `a` to `b` crosses no guide's box but theirs and those of
// points on the same spots: only grass between them.
bool onlyGrassBetween(const Trail& trail, int a, int b) {
  const std::vector<engine::Vec2> line = {trail.guidePosition(a), trail.guidePosition(b)};
  for (int s = 1; s <= Trail::kGuideSlots; ++s) {
    if (!trail.hasGuide(s)) continue;
    const engine::Vec2 p = trail.guidePosition(s);
    if (p == line[0] || p == line[1]) continue;
    if (pathMeetsBox(line, trail.guideBox(s))) return false;
  }
  return true;
}

struct WallJump {
  int from;
  int to;
  float straight;
  float road;
};

// Pairs of guides of `level` closer than 100 but out of reach, more than three times as far
// apart by road, with only grass between, `to` off the trail to `from`; closest first.
std::vector<WallJump> wallJumps(int level) {
  const Trail trail = Trail::ofLevel(level);
  std::vector<WallJump> jumps;
  for (int a = 2; a <= Trail::kGuideSlots; ++a) {
    if (!trail.hasGuide(a) || a == trail.goalGuide()) continue;
    const std::vector<int> way = shortestTrail(level, a);
    if (way.empty()) continue;
    const auto lengths = roadLengths(trail, a);
    for (int b = 1; b <= Trail::kGuideSlots; ++b) {
      if (!trail.hasGuide(b) || std::find(way.begin(), way.end(), b) != way.end()) continue;
      const float straight = trail.guidePosition(a).distance(trail.guidePosition(b));
      if (straight < trail.reach() || straight > 100 || lengths[b] < 3 * straight) continue;
      if (!onlyGrassBetween(trail, a, b)) continue;
      jumps.push_back({a, b, straight, lengths[b]});
    }
  }
  std::sort(jumps.begin(), jumps.end(),
            [](const WallJump& x, const WallJump& y) { return x.straight < y.straight; });
  return jumps;
}

class WallJumpTest : public ::testing::TestWithParam<int> {};

TEST_P(WallJumpTest, AStraightJumpOverAWallLaysNothing) {
  const int level = GetParam();
  int tried = 0;
  for (const WallJump& jump : wallJumps(level)) {
    Trail trail = Trail::ofLevel(level);
    trail.touchDown(trail.guidePosition(1));
    moveThrough(trail, pointsOf(trail, shortestTrail(level, jump.from)), 4, [] { return false; });
    // Only trails that end where they were drawn to make a clean case.
    if (trail.newestGuide() != jump.from || trail.reachedGoal()) continue;
    const std::vector<int> before = laidGuides(trail);
    const std::vector<TrailEvent> events = trail.moveTo(trail.guidePosition(jump.to));
    EXPECT_EQ(laidGuides(trail), before)
        << "level " << level << ": from guide " << jump.from << " to " << jump.to << " ("
        << jump.straight << " straight, " << jump.road << " by road)";
    for (const TrailEvent& e : events) EXPECT_FALSE(e.fresh) << "guide " << e.guide;
    if (++tried == 3) break;
  }
  std::cout << "level " << level << ": " << tried << " wall jumps\n";
  if (tried == 0) GTEST_SKIP() << "no two parts of this road are close without a way between";
}

INSTANTIATE_TEST_SUITE_P(Levels, WallJumpTest, ::testing::Range(1, kLevelCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace game_test

// Children's finger paths on every level with few move events a second, as a busy browser
// merges them: the trail follows the road between the points. And straight jumps between two
// parts of a road that are close but not joined, which lay nothing.
//
// The paths come from one seeded generator (ChildFinger): the careful child moves at 300-1200
// px/s with a 5-10 px wobble, rounds corners by at most 6 px, lifts once for 0.4 s and goes
// back 3 road points; the sloppy child moves at 1200-3000 px/s with a 12-20 px wobble, cuts
// corners by up to 16 px, lifts twice for 0.25 s and goes back 5 points. Each child draws
// three paths a level (seeds 1 to 3), and the same paths are sampled at 60, 20 and 13 moves a
// second. A level counts as finished when all three paths finish it on the first try.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <limits>

#include "ChildFinger.h"
#include "LevelDef.h"
#include "Trail.h"
#include "TrailHelpers.h"

namespace game_test {
namespace {

constexpr int kPathsPerLevel = 3;

struct SparseCase {
  bool sloppy;
  double movesPerSecond;
  // Levels the child must finish on the first try.
  int finished;
};

void PrintTo(const SparseCase& c, std::ostream* os) {
  *os << (c.sloppy ? "sloppy" : "careful") << "_at_" << c.movesPerSecond;
}

// True when the finger's real way came near the footprint: through its box, or within a road's
// width of it (a point beside the road's middle on a way round a bend the finger cut).
bool fingerCameNear(const Trail& trail, int guide, const std::vector<engine::Vec2>& way) {
  return distanceToPath(way, trail.guidePosition(guide)) <= kRoadWidth ||
         pathMeetsBox(way, trail.guideBox(guide));
}

// Plays one path on a fresh trail; true when it reached the goal. Every footprint laid must be
// near the finger's real way, though the trail saw only the sparse points.
bool finishesOnFirstTry(int level, const ChildPath& path) {
  Trail trail = trailOfLevel(level);
  for (const FingerEvent& e : path.events) {
    std::vector<TrailEvent> events;
    if (e.kind == FingerEvent::Kind::Down) events = trail.touchDown(e.at);
    if (e.kind == FingerEvent::Kind::Move) events = trail.moveTo(e.at);
    if (e.kind == FingerEvent::Kind::Up) trail.lift(e.at);
    for (const TrailEvent& laid : events) {
      if (laid.kind == TrailEvent::Kind::TookBack) continue;
      EXPECT_TRUE(fingerCameNear(trail, laid.guide, path.way))
          << "level " << level << ": guide " << laid.guide << " laid off the finger's way";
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
  int runs = 0;
  for (int level = 1; level <= kLevelCount; ++level) {
    int paths = 0;
    for (int seed = 1; seed <= kPathsPerLevel; ++seed) {
      const ChildPath path =
          childPath(childRoad(level), style, c.movesPerSecond, level * 100 + seed);
      paths += finishesOnFirstTry(level, path);
    }
    runs += paths;
    finished += paths == kPathsPerLevel;
  }
  std::cout << style.name << " child at " << c.movesPerSecond << " moves/s: " << finished << " of "
            << kLevelCount << " levels, " << runs << " of " << kLevelCount * kPathsPerLevel
            << " runs on the first try\n";
  EXPECT_GE(finished, c.finished);
}

INSTANTIATE_TEST_SUITE_P(Children, SparseTracingTest,
                         ::testing::Values(SparseCase{false, 60, 10}, SparseCase{false, 20, 10},
                                           SparseCase{false, 13, 10}, SparseCase{true, 60, 10},
                                           SparseCase{true, 20, 10}, SparseCase{true, 13, 9}));

// Road lengths from the end of `trail` (a way of guides) to every guide of `level` over the
// guides off that way, each step within reach: the road ahead of a trail laid along it.
std::array<float, Trail::kGuideSlots + 1> roadLengthsAhead(const Trail& trail,
                                                           const std::vector<int>& way) {
  const int from = way.back();
  std::array<float, Trail::kGuideSlots + 1> length;
  length.fill(std::numeric_limits<float>::infinity());
  std::array<bool, Trail::kGuideSlots + 1> done{};
  length[from] = 0;
  for (;;) {
    int at = 0;
    for (int s = 1; s <= Trail::kGuideSlots; ++s) {
      const bool behind = s != from && std::find(way.begin(), way.end(), s) != way.end();
      if (trail.hasGuide(s) && !behind && !done[s] && (at == 0 || length[s] < length[at])) {
        at = s;
      }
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

// Pairs of guides of `level` closer than 100 but out of reach, with only grass between, `to`
// off the trail laid to `from`: with `ahead`, on the road ahead of that trail but more than
// three times as far by road; else with no way to it but back along the trail. Closest first.
std::vector<WallJump> wallJumps(int level, bool ahead) {
  const Trail trail = trailOfLevel(level);
  std::vector<WallJump> jumps;
  for (int a = 2; a <= Trail::kGuideSlots; ++a) {
    if (!trail.hasGuide(a) || a == trail.goalGuide()) continue;
    const std::vector<int> way = shortestTrail(level, a);
    if (way.empty()) continue;
    const auto lengths = roadLengthsAhead(trail, way);
    for (int b = 1; b <= Trail::kGuideSlots; ++b) {
      if (!trail.hasGuide(b) || std::find(way.begin(), way.end(), b) != way.end()) continue;
      const float straight = trail.guidePosition(a).distance(trail.guidePosition(b));
      if (straight < trail.reach() || straight > 100) continue;
      const bool cutOff = lengths[b] == std::numeric_limits<float>::infinity();
      if (lengths[b] < 3 * straight || cutOff == ahead) continue;
      if (!onlyGrassBetween(trail, a, b)) continue;
      jumps.push_back({a, b, straight, lengths[b]});
    }
  }
  std::sort(jumps.begin(), jumps.end(),
            [](const WallJump& x, const WallJump& y) { return x.straight < y.straight; });
  return jumps;
}

struct WallCase {
  int level;
  bool ahead;
};

void PrintTo(const WallCase& c, std::ostream* os) {
  *os << "level" << c.level << (c.ahead ? "_ahead" : "_back");
}

class WallJumpTest : public ::testing::TestWithParam<WallCase> {};

TEST_P(WallJumpTest, AStraightJumpOverAWallLaysNothing) {
  const int level = GetParam().level;
  int tried = 0;
  for (const WallJump& jump : wallJumps(level, GetParam().ahead)) {
    Trail trail = trailOfLevel(level);
    trail.touchDown(trail.guidePosition(1));
    dragAlongGuides(trail, shortestTrail(level, jump.from), 4, [] { return false; });
    // Only trails that end where they were drawn, off the point jumped to, make a clean case (a
    // finger over the trail rightly takes back to there).
    if (trail.newestGuide() != jump.from || trail.reachedGoal() ||
        !trail.isFree(trail.guidePosition(jump.to))) {
      continue;
    }
    const std::vector<int> before = laidGuides(trail);
    const std::vector<TrailEvent> events = trail.moveTo(trail.guidePosition(jump.to));
    EXPECT_EQ(laidGuides(trail), before)
        << "level " << level << ": from guide " << jump.from << " to " << jump.to << " ("
        << jump.straight << " straight, " << jump.road << " by road)";
    for (const TrailEvent& e : events) EXPECT_FALSE(e.fresh) << "guide " << e.guide;
    if (++tried == 3) break;
  }
  EXPECT_GT(tried, 0) << "no wall to jump on level " << level;
}

// Where the roads have such walls: jumps ahead test the detour rule, jumps back the free points.
INSTANTIATE_TEST_SUITE_P(
    Levels, WallJumpTest,
    ::testing::Values(WallCase{7, true}, WallCase{8, true}, WallCase{9, true}, WallCase{1, false},
                      WallCase{2, false}, WallCase{4, false}, WallCase{6, false},
                      WallCase{7, false}, WallCase{8, false}, WallCase{9, false}),
    [](const ::testing::TestParamInfo<WallCase>& info) {
      return "Level" + std::to_string(info.param.level) + (info.param.ahead ? "Ahead" : "Back");
    });

}  // namespace
}  // namespace game_test

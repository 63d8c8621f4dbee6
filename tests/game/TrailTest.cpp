// The tracing rules on plain data: reach, occupancy, the scan order, rewinds, the first
// footprint, fresh and repeated footprints, the goal, and the road way ahead. Cases build their
// own guide tables around a start point; the rest use the real level tables.
#include <gtest/gtest.h>

#include <vector>

#include "LevelDef.h"
#include "Trail.h"
#include "TrailHelpers.h"

namespace game_test {
namespace {

using Kind = TrailEvent::Kind;

constexpr engine::Vec2 kStart{200, 300};
constexpr int kFarGoal = 99;

// A trail whose slot 1 stands on kStart, with `others` around it.
Trail trailWith(std::vector<GuidePoint> others, float reach = 50, int goal = kFarGoal) {
  others.push_back({1, kStart.x, kStart.y, 0});
  return Trail(others, goal, reach);
}

GuidePoint at(int slot, engine::Vec2 offset, int angle = 0) {
  return {slot, kStart.x + offset.x, kStart.y + offset.y, angle};
}

std::vector<TrailEvent> touchAndMove(Trail& trail, engine::Vec2 point) {
  std::vector<TrailEvent> events = trail.touchDown(point);
  for (const TrailEvent& e : trail.moveTo(point)) events.push_back(e);
  return events;
}

struct ReachCase {
  float reach;
  engine::Vec2 offset;
  bool lays;
};

void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << "reach" << c.reach << "_by_" << c.offset.x << "_" << c.offset.y;
}

class TrailReachTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(TrailReachTest, LaysOnlyCloserThanTheReach) {
  const ReachCase c = GetParam();
  Trail trail = trailWith({at(20, c.offset)}, c.reach);
  const std::vector<TrailEvent> events = touchAndMove(trail, kStart + c.offset);
  if (c.lays) {
    EXPECT_EQ(events, (std::vector<TrailEvent>{{Kind::Laid, 2, 20, true}}));
  } else {
    EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(trail.newestStep(), c.lays ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Distances, TrailReachTest,
                         ::testing::Values(ReachCase{50, {49.9f, 0}, true},
                                           ReachCase{50, {30, 40}, false},  // exactly 50
                                           ReachCase{50, {0, -49.9f}, true},
                                           ReachCase{50, {55, 0}, false},
                                           ReachCase{60, {59.9f, 0}, true},
                                           ReachCase{60, {36, 48}, false}));  // exactly 60

TEST(TrailReachOfLevels, TheLevelTablesGiveSixtyOnLevelsThreeFourFiveNineAndTen) {
  for (int level = 1; level <= kLevelCount; ++level) {
    const bool wide = level == 3 || level == 4 || level == 5 || level == 9 || level == 10;
    EXPECT_EQ(trailOfLevel(level).reach(), wide ? 60 : 50) << "level " << level;
    EXPECT_EQ(trailOfLevel(level).goalGuide(), levelDef(level)->goalSlot);
  }
}

class TrailOccupancyTest : public ::testing::TestWithParam<float> {};

TEST_P(TrailOccupancyTest, AGuidePointWithAFootprintCloserThanTenIsTaken) {
  const float offset = GetParam();
  Trail trail = trailWith({at(20, {30, 0}), at(21, {30 + offset, 0})});
  touchAndMove(trail, kStart + engine::Vec2{30, 0});
  ASSERT_EQ(laidGuides(trail), (std::vector<int>{1, 20}));
  EXPECT_FALSE(trail.isFree(kStart + engine::Vec2{30 + 9.9f, 0}));
  EXPECT_TRUE(trail.isFree(kStart + engine::Vec2{30 + 10, 0}));
  // Over guide 21's box but beyond the laid footprint's, so nothing is taken back.
  trail.moveTo(kStart + engine::Vec2{50 + offset, 0});
  EXPECT_EQ(laidGuides(trail),
            offset < 10 ? (std::vector<int>{1, 20}) : (std::vector<int>{1, 20, 21}));
}

INSTANTIATE_TEST_SUITE_P(Radius, TrailOccupancyTest, ::testing::Values(9.9f, 10.0f));

TEST(TrailRules, TheLowestFreeSlotWithinReachWins) {
  // All three boxes hold the finger; 5 is out of reach, 30 and 40 within.
  Trail trail = trailWith({at(5, {62, 0}), at(30, {20, 0}), at(40, {40, 0})});
  EXPECT_EQ(touchAndMove(trail, kStart + engine::Vec2{40, 0}),
            (std::vector<TrailEvent>{{Kind::Laid, 2, 30, true}}));
}

TEST(TrailRules, BoxesAreTheFootprintPictureScaledAndTurnedEdgesIncluded) {
  Trail trail = trailWith({at(20, {40, 0}, 90)});
  const engine::Rect box = trail.guideBox(20);
  EXPECT_NEAR(box.size.width, 48, 1e-3);
  EXPECT_NEAR(box.size.height, 48, 1e-3);
  EXPECT_NEAR(box.minX(), kStart.x + 16, 1e-3);
  EXPECT_TRUE(touchAndMove(trail, kStart + engine::Vec2{40, 24.5f}).empty()) << "outside the box";
  EXPECT_EQ(touchAndMove(trail, kStart + engine::Vec2{40, 23.9f}).size(), 1u);
  EXPECT_EQ(trail.guideAngle(20), 90);
}

// Level 1 from the Start marker runs straight down: slots 1, 25, 2, 26, 27, 28, 3, ...
const std::vector<int> kLevel1Road = {25, 2, 26, 27, 28};

Trail level1AlongTheRoad() {
  Trail trail = trailOfLevel(1);
  trail.touchDown(trail.guidePosition(1));
  std::vector<int> way = {1};
  way.insert(way.end(), kLevel1Road.begin(), kLevel1Road.end());
  dragAlongGuides(trail, way, 4, [] { return false; });
  trail.lift(trail.fingerPoint());
  return trail;
}

TEST(TrailRules, ATouchOnTheThirdFootprintTakesItBackWithEverythingAfterIt) {
  Trail trail = level1AlongTheRoad();
  ASSERT_EQ(laidGuides(trail), (std::vector<int>{1, 25, 2, 26, 27, 28}));
  EXPECT_EQ(trail.touchDown(trail.guidePosition(2)),
            (std::vector<TrailEvent>{{Kind::TookBack, 3}}));
  EXPECT_EQ(laidGuides(trail), (std::vector<int>{1, 25}));
  // Only the newest laid again is nothing new; this one was taken back with three after it.
  EXPECT_EQ(trail.moveTo(trail.guidePosition(2)),
            (std::vector<TrailEvent>{{Kind::Laid, 3, 2, true}}))
      << "laid again on the next move";
}

TEST(TrailRules, TheFirstFootprintIsNeverTakenBackAndGuideOneNeverTakesAnother) {
  Trail trail = level1AlongTheRoad();
  const std::vector<int> before = laidGuides(trail);
  EXPECT_TRUE(touchAndMove(trail, trail.guidePosition(1)).empty());
  EXPECT_EQ(laidGuides(trail), before);
  Trail fresh = trailOfLevel(1);
  EXPECT_TRUE(touchAndMove(fresh, fresh.guidePosition(1)).empty());
  EXPECT_EQ(fresh.newestStep(), 1);
}

TEST(TrailRules, RestingOnTheNewestTakesItBackAndLaysItAgainAsNothingNew) {
  Trail trail = level1AlongTheRoad();
  const engine::Vec2 newest = trail.guidePosition(trail.newestGuide());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(trail.moveTo(newest),
              (std::vector<TrailEvent>{{Kind::TookBack, 6}, {Kind::Laid, 6, 28, false}}));
  }
}

TEST(TrailRules, FootprintsLaidForwardAreFreshOnceEach) {
  Trail trail = trailOfLevel(1);
  trail.touchDown(trail.guidePosition(1));
  std::vector<TrailEvent> laid;
  engine::Vec2 from = trail.guidePosition(1);
  for (int slot : kLevel1Road) {
    for (engine::Vec2 p : engine::pointsAlong(from, trail.guidePosition(slot), 4)) {
      for (const TrailEvent& e : trail.moveTo(p)) {
        if (e.kind == Kind::Laid && e.fresh) laid.push_back(e);
      }
    }
    from = trail.guidePosition(slot);
  }
  EXPECT_EQ(laid, (std::vector<TrailEvent>{{Kind::Laid, 2, 25, true},
                                           {Kind::Laid, 3, 2, true},
                                           {Kind::Laid, 4, 26, true},
                                           {Kind::Laid, 5, 27, true},
                                           {Kind::Laid, 6, 28, true}}));
}

TEST(TrailRules, TwoSlotsOnOnePointNeverCarryTwoFootprints) {
  Trail trail = trailOfLevel(1);
  const engine::Vec2 shared{521.98f, 593.66f};
  ASSERT_EQ(trail.guidePosition(10), shared);
  ASSERT_EQ(trail.guidePosition(11), shared);
  const std::vector<int> path = shortestTrail(1, 10);
  ASSERT_FALSE(path.empty());
  trail.touchDown(trail.guidePosition(1));
  dragAlongGuides(trail, path, 4, [] { return false; });
  for (int i = 0; i < 10; ++i) trail.moveTo(shared);
  int onShared = 0;
  for (int guide : laidGuides(trail)) onShared += trail.guidePosition(guide) == shared;
  EXPECT_EQ(onShared, 1);
  EXPECT_EQ(trail.guidePosition(trail.newestGuide()), shared);
  EXPECT_FALSE(trail.isFree(shared));
}

TEST(TrailRules, TheGoalCompletesTheTrailAndThenTheFingerChangesNothing) {
  Trail trail = trailWith({at(20, {0, 30}), at(kFarGoal, {40, 0})});
  EXPECT_EQ(touchAndMove(trail, kStart + engine::Vec2{40, 0}),
            (std::vector<TrailEvent>{{Kind::ReachedGoal, 2, kFarGoal}}));
  EXPECT_TRUE(trail.reachedGoal());
  EXPECT_EQ(trail.newestStep(), 2);
  EXPECT_TRUE(trail.touchDown(kStart + engine::Vec2{40, 0}).empty());
  EXPECT_TRUE(trail.moveTo(kStart + engine::Vec2{0, 30}).empty());
  EXPECT_EQ(trail.fingerPoint(), (kStart + engine::Vec2{0, 30}));
  EXPECT_EQ(laidGuides(trail), (std::vector<int>{1, kFarGoal}));
  EXPECT_TRUE(trail.wayAhead(3).empty());
}

TEST(TrailRules, SlotsNumberedAboveTheGoalAreOrdinaryRoad) {
  Trail trail = trailWith({at(kFarGoal + 1, {40, 0})});
  EXPECT_EQ(touchAndMove(trail, kStart + engine::Vec2{40, 0}),
            (std::vector<TrailEvent>{{Kind::Laid, 2, kFarGoal + 1, true}}));
  EXPECT_FALSE(trail.reachedGoal());
}

TEST(TrailRules, SlotsOutsideTheBoardsRangeTakeNoPart) {
  Trail trail = trailWith({at(0, {30, 0}), at(Trail::kGuideSlots + 1, {30, 0})});
  EXPECT_FALSE(trail.hasGuide(0));
  EXPECT_FALSE(trail.hasGuide(Trail::kGuideSlots + 1));
  EXPECT_TRUE(touchAndMove(trail, kStart + engine::Vec2{30, 0}).empty());
}

TEST(TrailRules, ATrailOverEverySlotLaysThemAllAndNoMore) {
  // The longest trail a table allows: every slot in one line.
  std::vector<GuidePoint> line;
  for (int slot = 2; slot <= Trail::kGuideSlots; ++slot)
    line.push_back(at(slot, {30.0f * (slot - 1), 0}));
  Trail trail = trailWith(line, 50, 0);
  trail.touchDown(kStart);
  moveThrough(trail, {kStart, kStart + engine::Vec2{30.0f * Trail::kGuideSlots, 0}}, 4,
              [] { return false; });
  EXPECT_EQ(trail.newestStep(), Trail::kGuideSlots);
  EXPECT_EQ(trail.newestGuide(), Trail::kGuideSlots);
}

TEST(TrailWayAhead, GivesTheNextSlotsOfTheRoadTowardsTheGoalFromTheNewest) {
  for (int level = 1; level <= kLevelCount; ++level) {
    Trail trail = trailOfLevel(level);
    const std::vector<int> road = shortestTrail(level, levelDef(level)->goalSlot);
    trail.touchDown(trail.guidePosition(1));
    dragAlongGuides(trail, std::vector<int>(road.begin(), road.begin() + 4), 4,
                    [] { return false; });
    const std::vector<int> ahead = trail.wayAhead(3);
    ASSERT_EQ(ahead.size(), 3u) << "level " << level;
    // Steps within reach over free points from the newest, the first of which the next call
    // goes on from.
    engine::Vec2 from = trail.guidePosition(trail.newestGuide());
    for (int slot : ahead) {
      EXPECT_LT(from.distance(trail.guidePosition(slot)), trail.reach()) << slot;
      EXPECT_TRUE(trail.isFree(trail.guidePosition(slot))) << slot;
      from = trail.guidePosition(slot);
    }
    EXPECT_EQ(trail.wayAhead(0), std::vector<int>{});
    EXPECT_EQ(trail.wayAhead(1), std::vector<int>{ahead[0]});
    // A finger that follows the way ahead until it lays the next step reaches the goal.
    for (int step = 0; step < Trail::kGuideSlots && !trail.reachedGoal(); ++step) {
      const std::vector<int> next = trail.wayAhead(2);
      ASSERT_FALSE(next.empty()) << "level " << level << " at guide " << trail.newestGuide();
      std::vector<int> way = {trail.newestGuide()};
      way.insert(way.end(), next.begin(), next.end());
      trail.touchDown(trail.guidePosition(way.front()));
      dragAlongGuides(trail, way, 4, [&] { return trail.newestGuide() == next[0]; });
      trail.lift(trail.fingerPoint());
      ASSERT_EQ(trail.newestGuide(), next[0]) << "level " << level;
    }
    EXPECT_TRUE(trail.reachedGoal()) << "level " << level;
  }
}

TEST(TrailWayAhead, IsEmptyUpADeadEnd) {
  // Level 1's road branches east at guide 2; down past it the road ends at a dead end.
  Trail trail = trailOfLevel(1);
  trail.touchDown(trail.guidePosition(1));
  dragAlongGuides(trail, {1, 25, 2, 26}, 4, [] { return false; });
  ASSERT_EQ(laidGuides(trail), (std::vector<int>{1, 25, 2, 26}));
  EXPECT_TRUE(trail.wayAhead(3).empty());
  trail.touchDown(trail.guidePosition(2));
  trail.moveTo(trail.guidePosition(2));
  EXPECT_EQ(trail.wayAhead(1).size(), 1u) << "back at the branch the way shows again";
}

TEST(TrailWayAhead, EndsAtTheGoalAndIsEmptyWhenTheGoalIsCutOff) {
  Trail trail = trailWith({at(20, {40, 0}), at(kFarGoal, {80, 0})});
  EXPECT_EQ(trail.wayAhead(5), (std::vector<int>{20, kFarGoal}));
  Trail cutOff = trailWith({at(20, {40, 0}), at(kFarGoal, {200, 0})});
  EXPECT_TRUE(cutOff.wayAhead(5).empty());
}

}  // namespace
}  // namespace game_test

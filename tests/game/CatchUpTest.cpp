// A finger faster than the boxes, or one whose moves come seldom: the trail follows the road
// between two move points when the road way is not much longer than the straight line, and
// never across grass to another part of the road. Cases build their own guide tables.
#include <gtest/gtest.h>

#include "LevelDef.h"
#include "Trail.h"
#include "TrailHelpers.h"

namespace game_test {
namespace {

using Kind = TrailEvent::Kind;

constexpr engine::Vec2 kNewest{200, 300};

// The footprints an event list lays new; a footprint taken back and laid again under a resting
// finger is not one of them.
std::vector<int> freshGuides(const std::vector<TrailEvent>& events) {
  std::vector<int> guides;
  for (const TrailEvent& e : events) {
    if (e.fresh) guides.push_back(e.guide);
  }
  return guides;
}

Trail trailWith(std::vector<GuidePoint> others) {
  others.push_back({1, kNewest.x, kNewest.y, 0});
  return Trail(others, 99, 50);
}

std::vector<TrailEvent> jump(Trail& trail, engine::Vec2 from, engine::Vec2 to) {
  trail.touchDown(from);
  return trail.moveTo(to);
}

TEST(TrailRoadWay, OneMoveAcrossSeveralBoxesLaysEachOfThem) {
  Trail trail = trailWith({{20, 230, 300, 0}, {21, 260, 300, 0}, {22, 290, 300, 0}});
  jump(trail, kNewest, {300, 300});
  EXPECT_EQ(laidGuides(trail), (std::vector<int>{1, 20, 21, 22}));
}

TEST(TrailRoadWay, AMoveThatSkipsABendLaysTheCornerAndThePointPastIt) {
  // The corner (245, 300) and the point past it (245, 345), 63.6 from the newest: the way
  // round the bend is 90 long.
  Trail trail = trailWith({{20, 245, 300, 0}, {21, 245, 345, 0}});
  trail.touchDown(kNewest);
  ASSERT_TRUE(trail.moveTo({200, 340}).empty()) << "over grass: nothing";
  // The rest of the move rests on the newest footprint: taken back and laid again, not new.
  const std::vector<TrailEvent> events = trail.moveTo({240, 350});
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0], (TrailEvent{Kind::Laid, 2, 20, true}));
  EXPECT_EQ(events[1], (TrailEvent{Kind::Laid, 3, 21, true}));
  EXPECT_EQ(freshGuides(events), (std::vector<int>{20, 21}));
  EXPECT_EQ(laidGuides(trail), (std::vector<int>{1, 20, 21}));
}

struct DetourCase {
  float depth;
  bool lays;
};

void PrintTo(const DetourCase& c, std::ostream* os) {
  *os << "depth" << c.depth;
}

class TrailDetourTest : public ::testing::TestWithParam<DetourCase> {};

// A U-bend from the newest footprint to a point 80 to its right: down `depth`, across in two
// steps of 40 and up again. The road way is 80 + 2 * depth long.
TEST_P(TrailDetourTest, AJumpIsFollowedRoundABendOnlyWhenTheRoadWayIsAtMostTwiceAsLong) {
  const DetourCase c = GetParam();
  const float y = kNewest.y - c.depth;
  Trail trail =
      trailWith({{20, 200, y, 0}, {21, 240, y, 0}, {22, 280, y, 0}, {23, 280, kNewest.y, 0}});
  const std::vector<TrailEvent> events = jump(trail, kNewest, {280, 300});
  if (c.lays) {
    EXPECT_EQ(laidGuides(trail), (std::vector<int>{1, 20, 21, 22, 23}));
    EXPECT_EQ(freshGuides(events), (std::vector<int>{20, 21, 22, 23})) << "each a new footprint";
  } else {
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(laidGuides(trail), (std::vector<int>{1}));
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TrailDetourTest,
                         ::testing::Values(DetourCase{30, true}, DetourCase{39, true},
                                           DetourCase{41, false}, DetourCase{48, false}));

TEST(TrailRoadWay, TheWayGoesOnlyOverFreePoints) {
  // A loop 1 - 20 - 21 - 22 back near 1: with 20 and 21 laid, 23 (past 1) is reached from 22
  // only through the laid points, so a jump from 21 to 23 lays nothing.
  Trail trail = trailWith({{20, 240, 300, 0}, {21, 240, 340, 0}, {23, 160, 300, 0}});
  trail.touchDown(kNewest);
  trail.moveTo({240, 300});
  trail.moveTo({240, 340});
  ASSERT_EQ(laidGuides(trail), (std::vector<int>{1, 20, 21}));
  // Over free points the way 21 - 20 - 1 - 23 would be 120, within twice the 89 straight.
  jump(trail, {240, 340}, {160, 300});
  EXPECT_EQ(laidGuides(trail), (std::vector<int>{1, 20, 21}));
}

TEST(TrailRoadWay, AFootprintOnASideRoadTheFingerOnlyBrushedIsTakenBack) {
  const engine::Vec2 side{200, 268};
  const engine::Vec2 onward{240, 300};  // 40 from the newest, 51.2 from the side point
  Trail trail = trailWith({{20, side.x, side.y, 0}, {21, onward.x, onward.y, 0}});
  trail.touchDown(kNewest);
  moveThrough(trail, {kNewest, {200, 290}}, 4, [] { return false; });
  ASSERT_EQ(laidGuides(trail), (std::vector<int>{1, 20})) << "the box reaches the road";
  moveThrough(trail, {{200, 290}, {240, 290}}, 4, [] { return false; });
  EXPECT_EQ(laidGuides(trail), (std::vector<int>{1, 21}));
}

struct SameWayCase {
  int level;
  float slow;
  float fast;
};

void PrintTo(const SameWayCase& c, std::ostream* os) {
  *os << "level" << c.level << "_" << c.slow << "_" << c.fast;
}

class TrailSameWayTest : public ::testing::TestWithParam<SameWayCase> {};

// Through the same points, a finger five times as fast leaves the same trail.
TEST_P(TrailSameWayTest, AFastFingerLeavesTheTrailASlowOneLeaves) {
  const SameWayCase c = GetParam();
  std::vector<std::vector<int>> trails;
  for (float stride : {c.slow, c.fast}) {
    Trail trail = trailOfLevel(c.level);
    trail.touchDown(trail.guidePosition(1));
    dragAlongGuides(trail, shortestTrail(c.level, levelDef(c.level)->goalSlot), stride,
                    [&] { return trail.reachedGoal(); });
    EXPECT_TRUE(trail.reachedGoal()) << stride << " units a move";
    trails.push_back(laidGuides(trail));
  }
  EXPECT_EQ(trails[0], trails[1]);
}

INSTANTIATE_TEST_SUITE_P(Strides, TrailSameWayTest,
                         ::testing::Values(SameWayCase{1, 12, 60}, SameWayCase{8, 12, 60},
                                           SameWayCase{9, 12, 60}));

}  // namespace
}  // namespace game_test

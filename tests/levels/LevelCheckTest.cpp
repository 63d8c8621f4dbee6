#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "LevelCheck.h"

namespace {

// A straight road of six points 34 apart, walked to the right, numbered out of order.
LevelSummary fixtureSummary() {
  return {3,   slotRange(1, 6), {1, 200.0f, 400.0f, 270}, {6, 370.0f, 400.0f, 270},
          {},  60.0f,           {160.0f, 400.0f},         {395.0f, 400.0f},
          true};
}

std::vector<GuidePoint> fixturePoints() {
  return {{1, 200.0f, 400.0f, 270}, {4, 234.0f, 400.0f, 270}, {2, 268.0f, 400.0f, 270},
          {5, 302.0f, 400.0f, 270}, {3, 336.0f, 400.0f, 270}, {6, 370.0f, 400.0f, 270}};
}

GuidePoint& slot(std::vector<GuidePoint>& points, int number) {
  return *std::find_if(points.begin(), points.end(),
                       [&](const GuidePoint& p) { return p.slot == number; });
}

bool hasFault(const LevelCheckResult& result, const std::vector<int>& slots,
              const std::string& rule) {
  return std::any_of(result.faults.begin(), result.faults.end(), [&](const LevelFault& fault) {
    return fault.slots == slots && fault.rule.find(rule) != std::string::npos;
  });
}

std::string faultsOf(const LevelCheckResult& result) {
  std::string text;
  for (const LevelFault& fault : result.faults) text += describeFault(3, fault) + "\n";
  return text;
}

TEST(LevelCheck, AcceptsAndMeasuresAGoodRoad) {
  const LevelCheckResult result = checkLevel(fixtureSummary(), fixturePoints());
  EXPECT_TRUE(result.faults.empty()) << faultsOf(result);
  EXPECT_EQ(result.stats.points, 6);
  EXPECT_EQ(result.stats.trailFootprints, 6);
  EXPECT_EQ(result.stats.deadEnds, 0);
  EXPECT_FLOAT_EQ(result.stats.minNeighbour, 34.0f);
  EXPECT_FLOAT_EQ(result.stats.medianNeighbour, 34.0f);
}

TEST(LevelCheck, CountsDeadEndsAndBranches) {
  std::vector<GuidePoint> points = fixturePoints();
  LevelSummary summary = fixtureSummary();
  summary.slots = slotRange(1, 8);
  points.push_back({8, 268.0f, 434.0f, 180});
  points.push_back({7, 268.0f, 468.0f, 180});
  const LevelCheckResult result = checkLevel(summary, points);
  EXPECT_TRUE(result.faults.empty()) << faultsOf(result);
  EXPECT_EQ(result.stats.deadEnds, 1);
  EXPECT_EQ(result.stats.branches, 1);
  EXPECT_EQ(result.stats.trailFootprints, 6);
}

struct BadFixture {
  const char* name;
  std::function<void(LevelSummary&, std::vector<GuidePoint>&)> spoil;
  std::vector<int> slots;
  std::string rule;
};
void PrintTo(const BadFixture& c, std::ostream* os) {
  *os << c.name;
}

class LevelCheckRejects : public testing::TestWithParam<BadFixture> {};

TEST_P(LevelCheckRejects, NamingSlotsAndRule) {
  LevelSummary summary = fixtureSummary();
  std::vector<GuidePoint> points = fixturePoints();
  GetParam().spoil(summary, points);
  const LevelCheckResult result = checkLevel(summary, points);
  EXPECT_TRUE(hasFault(result, GetParam().slots, GetParam().rule)) << faultsOf(result);
}

INSTANTIATE_TEST_SUITE_P(
    BadFixtures, LevelCheckRejects,
    testing::Values(
        BadFixture{"UnreachableGoal",
                   [](LevelSummary& s, std::vector<GuidePoint>& p) {
                     s.goal.x = 440.0f;
                     s.finish.x = 465.0f;
                     slot(p, 6).x = 440.0f;
                   },
                   {1, 6},
                   "the goal cannot be reached"},
        BadFixture{"PointsCloserThanTenThatAreNotOnePoint",
                   [](LevelSummary& s, std::vector<GuidePoint>& p) {
                     s.slots = slotRange(1, 7);
                     p.push_back({7, 240.0f, 400.0f, 270});
                   },
                   {4, 7},
                   "closer than 10.00 units but not the same point"},
        BadFixture{"SlotListedTwice",
                   [](LevelSummary&, std::vector<GuidePoint>& p) {
                     p.push_back({5, 302.0f, 466.0f, 180});
                   },
                   {5},
                   "slot listed 2 times"},
        BadFixture{"WrongCount",
                   [](LevelSummary&, std::vector<GuidePoint>& p) { p.erase(p.begin() + 2); },
                   {},
                   "lists 5 slots, expected 6"},
        BadFixture{"MissingSlot",
                   [](LevelSummary&, std::vector<GuidePoint>& p) { p.erase(p.begin() + 2); },
                   {2},
                   "slots missing"},
        BadFixture{"GoalMoved",
                   [](LevelSummary&, std::vector<GuidePoint>& p) { slot(p, 6).y = 401.0f; },
                   {6},
                   "the goal is not at (370.00, 400.00) turned 270"},
        BadFixture{"StartMarkerTooFar",
                   [](LevelSummary& s, std::vector<GuidePoint>&) { s.start.x = 100.0f; },
                   {1},
                   "units from the Start marker's anchor"},
        BadFixture{"FootprintFacingBack",
                   [](LevelSummary&, std::vector<GuidePoint>& p) { slot(p, 2).angle = 90; },
                   {2},
                   "angle does not follow the walking direction"},
        BadFixture{"AngleNotAQuarterTurn",
                   [](LevelSummary&, std::vector<GuidePoint>& p) { slot(p, 3).angle = 45; },
                   {3},
                   "is not 0, 90, 180 or 270"},
        BadFixture{"NumbersInRoadOrder",
                   [](LevelSummary&, std::vector<GuidePoint>& p) {
                     for (int i = 0; i < 6; ++i) p[static_cast<size_t>(i)].slot = i + 1;
                   },
                   {},
                   "slot numbers follow the road"},
        BadFixture{"PointOffThePictureUnplanned",
                   [](LevelSummary& s, std::vector<GuidePoint>& p) {
                     s.slots = slotRange(1, 7);
                     p.push_back({7, 9930171.0f, 667.54f, 0});
                   },
                   {7},
                   "stands outside the picture"},
        BadFixture{"UnderTheSettingsButton",
                   [](LevelSummary& s, std::vector<GuidePoint>& p) {
                     s.slots = slotRange(1, 7);
                     p.push_back({7, 60.0f, 700.0f, 0});
                   },
                   {7},
                   "under the settings button's corner"},
        // On the shortest reach a finger cutting the corner at slot 5 re-lays slot 2, from
        // which slot 3 must still be a step away.
        BadFixture{"CornerCannotBeCut",
                   [](LevelSummary& s, std::vector<GuidePoint>& p) {
                     s.reach = 50.0f;
                     slot(p, 3) = {3, 302.0f, 434.0f, 180};
                   },
                   {2, 5, 3},
                   "the corner cannot be cut: the points either side of the turn stand 48.08 "
                   "apart, needs under 46.00"},
        // A second road 52 units below the first, joined only at the goal: the art would draw
        // a road between them that the child cannot walk.
        BadFixture{"RoadsTooClose",
                   [](LevelSummary& s, std::vector<GuidePoint>& p) {
                     s.reach = 50.0f;
                     s.slots = slotRange(1, 11);
                     p.push_back({7, 370.0f, 366.0f, 0});
                     p.push_back({8, 336.0f, 348.0f, 90});
                     p.push_back({9, 302.0f, 348.0f, 90});
                     p.push_back({10, 268.0f, 348.0f, 90});
                     p.push_back({11, 234.0f, 348.0f, 90});
                   },
                   {4, 11},
                   "points of different roads closer than 60.00"}),
    [](const testing::TestParamInfo<BadFixture>& info) { return info.param.name; });

TEST(LevelCheck, RejectsRoadsThatTouchIntoALoop) {
  LevelSummary summary = fixtureSummary();
  summary.slots = slotRange(1, 10);
  std::vector<GuidePoint> points = fixturePoints();
  points.push_back({7, 370.0f, 434.0f, 180});
  points.push_back({8, 336.0f, 445.0f, 90});
  points.push_back({9, 302.0f, 445.0f, 90});
  points.push_back({10, 268.0f, 445.0f, 90});
  const LevelCheckResult result = checkLevel(summary, points);
  EXPECT_TRUE(std::any_of(result.faults.begin(), result.faults.end(), [](const LevelFault& f) {
    return f.rule == "the road closes a loop here" && f.slots.size() == 2;
  })) << faultsOf(result);
}

TEST(LevelCheck, AcceptsACornerThatCanBeCutOnTheLongerReach) {
  std::vector<GuidePoint> points = fixturePoints();
  slot(points, 3) = {3, 302.0f, 434.0f, 180};
  const LevelCheckResult result = checkLevel(fixtureSummary(), points);
  EXPECT_FALSE(hasFault(result, {2, 5, 3}, "the corner cannot be cut")) << faultsOf(result);
  EXPECT_NEAR(result.stats.widestCorner, 48.08f, 0.01f);
}

// Slot 3 drawn in to 24 past slot 5 stands 58 from slot 2: a finger entering its box from slot
// 5's takes 5 back and, from 2, lays the lower-numbered 3 instead.
std::vector<GuidePoint> steppedOverPoints() {
  std::vector<GuidePoint> points = fixturePoints();
  slot(points, 3).x = 326.0f;
  return points;
}

bool stepsOver(const LevelCheckResult& result) {
  return std::any_of(result.faults.begin(), result.faults.end(), [](const LevelFault& fault) {
    return fault.rule.find("steps over") != std::string::npos;
  });
}

TEST(LevelCheck, RejectsAPointThatAFingerOnTheRoadStepsOver) {
  const LevelCheckResult result = checkLevel(fixtureSummary(), steppedOverPoints());
  EXPECT_TRUE(hasFault(result, {2, 5, 3},
                       "a finger on the road steps over the middle one: the last stands 58.00 "
                       "from the first, within reach, with the lower number"))
      << faultsOf(result);
}

// With the lower number in the middle the finger lays it. Only the way out from slot 1 counts:
// the other way the finger walks over its own footprints, taking them back.
TEST(LevelCheck, AcceptsAPointWithinReachOfTheOneBeforeLastWhenTheMiddleIsLower) {
  std::vector<GuidePoint> points = steppedOverPoints();
  std::swap(slot(points, 3).slot, slot(points, 5).slot);
  const LevelCheckResult result = checkLevel(fixtureSummary(), points);
  EXPECT_FALSE(stepsOver(result)) << faultsOf(result);
}

TEST(LevelCheck, AcceptsSlotsThatShareOnePointAndAPlannedParkedSlot) {
  LevelSummary summary = fixtureSummary();
  summary.slots = slotRange(1, 8);
  summary.parked = {{8, 9930171.0f, 667.54f, 0}};
  std::vector<GuidePoint> points = fixturePoints();
  points.push_back({7, 268.0f, 400.0f, 270});
  points.push_back({8, 9930171.0f, 667.54f, 0});
  const LevelCheckResult result = checkLevel(summary, points);
  EXPECT_TRUE(result.faults.empty()) << faultsOf(result);
  EXPECT_EQ(result.stats.points, 8);
}

TEST(LevelCheck, HoldsGivenLevelsOnlyToThePlayabilityRules) {
  LevelSummary summary = fixtureSummary();
  summary.authored = false;
  std::vector<GuidePoint> points = fixturePoints();
  for (int i = 0; i < 6; ++i) points[static_cast<size_t>(i)].slot = i + 1;
  EXPECT_TRUE(checkLevel(summary, points).faults.empty());
}

TEST(LevelCheck, DescribesLevelsAndFaults) {
  EXPECT_EQ(describeFault(4, {{2, 9}, "the road closes a loop here"}),
            "level 4: slots 2, 9: the road closes a loop here");
  EXPECT_EQ(describeFault(4, {{}, "lists 5 slots, expected 6"}),
            "level 4: lists 5 slots, expected 6");
  const LevelCheckResult result = checkLevel(fixtureSummary(), fixturePoints());
  EXPECT_EQ(describeLevel(3, result.stats),
            "level 3: 6 points, 0 dead ends, 0 branches, shortest trail 6 footprints, neighbours "
            "34.00 to 34.00 apart (median 34.00, 100.00% within 27 to 44), corners cut across "
            "0.00 at most");
}

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DrawnLevel.h"
#include "LevelCheck.h"
#include "RoadDrawings.h"
#include "Trail.h"

namespace roads_test {
namespace {

using Kind = RoadFault::Kind;

bool hasFault(const std::vector<RoadFault>& faults, Kind kind) {
  for (const RoadFault& fault : faults) {
    if (fault.kind == kind) return true;
  }
  return false;
}

struct Refused {
  const char* what;
  std::vector<std::vector<LevelPoint>> strokes;
  Kind kind;
  // A stroke and a point the fault must name among its places; stroke -1: none needed.
  int stroke;
  std::size_t point;
};

class RefusedDrawingTest : public testing::TestWithParam<Refused> {};

TEST_P(RefusedDrawingTest, TheCheckerRefusesItAndSaysWhere) {
  const Refused& c = GetParam();
  DrawnRoad road;
  for (const auto& corners : c.strokes) road.strokes.push_back(traced(corners));
  const std::vector<RoadFault> faults = checkDrawnRoad(road);
  ASSERT_TRUE(hasFault(faults, c.kind)) << c.what;
  if (c.stroke >= 0) {
    bool named = false;
    for (const RoadFault& fault : faults) {
      for (const RoadPlace& place : fault.places) {
        named |= fault.kind == c.kind && place.stroke == static_cast<std::size_t>(c.stroke) &&
                 place.from <= c.point && c.point <= place.to;
      }
    }
    EXPECT_TRUE(named) << c.what;
  }
  const DrawnLevelBuild build = DrawnLevel::build(road);
  EXPECT_FALSE(build.level) << c.what;
  EXPECT_FALSE(build.faults.empty()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, RefusedDrawingTest,
    testing::Values(
        Refused{"a hairpin whose two legs run 40 apart",
                {{{150, 200}, {800, 200}, {800, 240}, {150, 240}}},
                Kind::TooClose,
                0,
                0},
        Refused{"a branch running beside the road",
                {{{150, 200}, {850, 200}}, {{300, 200}, {300, 245}, {800, 245}}},
                Kind::TooClose,
                1,
                2},
        Refused{"a road off the right edge", {{{600, 300}, {1010, 300}}}, Kind::OffBoard, 0, 1},
        Refused{"a road under the bottom edge", {{{300, 300}, {300, 40}}}, Kind::OffBoard, 0, 1},
        Refused{"a road through the settings corner",
                {{{300, 500}, {60, 720}}},
                Kind::SettingsCorner,
                0,
                0},
        Refused{"a road of a few steps", {{{300, 300}, {420, 300}}}, Kind::TooShort, 0, 0},
        Refused{"a stroke that never moved", {{{300, 300}}}, Kind::TooShort, 0, 0},
        Refused{"a second stroke starting in the grass",
                {{{150, 200}, {850, 200}}, {{500, 400}, {500, 650}}},
                Kind::StartsInGrass,
                1,
                0}));

TEST(DrawnLevelTest, AGoodDrawingHasNoFaults) {
  EXPECT_TRUE(checkDrawnRoad(branchingRoad()).empty());
}

TEST(DrawnLevelTest, ABranchingRoadBuildsALevelTheCheckerPasses) {
  const DrawnLevelBuild build = DrawnLevel::build(branchingRoad());
  ASSERT_TRUE(build.level) << build.faults.size() << " faults";
  const DrawnLevel& level = *build.level;
  const LevelDef def = level.definition(11);
  EXPECT_EQ(def.guidePoints.size(), level.guidePoints().size());
  EXPECT_EQ(def.goalSlot, static_cast<int>(def.guidePoints.size()));
  EXPECT_EQ(def.stepReach, 60.0f);
  EXPECT_STREQ(def.ground, "Level345background.png");
  EXPECT_EQ(def.footprints, FootprintColour::Dark);
  // Slot 1 at the first stroke's start, the goal at the far end of the longer branch.
  EXPECT_NEAR(def.guidePoints.front().x, 150, 0.5);
  EXPECT_NEAR(def.guidePoints.front().y, 200, 0.5);
  EXPECT_EQ(def.guidePoints.front().angle, 270);
  const GuidePoint goal = def.guidePoints[static_cast<std::size_t>(def.goalSlot - 1)];
  EXPECT_NEAR(goal.x, 700, 1);
  EXPECT_NEAR(goal.y, 600, 1);
  EXPECT_FALSE(level.decorations().empty());
  for (const art::Decoration& d : level.decorations()) {
    EXPECT_GT(art::distanceToRoadCentre(level.paths(), d.centre), d.radius);
    EXPECT_FALSE(d.centre.x < kSettingsRight && d.centre.y > kSettingsBottom);
  }
}

TEST(DrawnLevelTest, TheTrailPlaysTheBuiltLevelFromStartToFinish) {
  const DrawnLevelBuild build = DrawnLevel::build(branchingRoad());
  ASSERT_TRUE(build.level);
  const LevelDef def = build.level->definition(11);
  Trail trail(def.guidePoints, def.goalSlot, def.stepReach);
  // The finger follows the road from the Start to the junction, then up the branch.
  const std::vector<LevelPoint> way = {{150, 200}, {500, 200}, {500, 400}, {700, 600}};
  trail.touchDown({way[0].x, way[0].y});
  for (std::size_t i = 1; i < way.size() && !trail.reachedGoal(); ++i) {
    for (int s = 1; s <= 100; ++s) {
      const float t = static_cast<float>(s) / 100.0f;
      trail.moveTo({way[i - 1].x + t * (way[i].x - way[i - 1].x),
                    way[i - 1].y + t * (way[i].y - way[i - 1].y)});
    }
  }
  EXPECT_TRUE(trail.reachedGoal());
  EXPECT_GT(trail.newestStep(), 10);
}

TEST(DrawnLevelTest, TheSameDrawingAlwaysBuildsTheSameLevel) {
  const DrawnLevelBuild a = DrawnLevel::build(branchingRoad());
  const DrawnLevelBuild b = DrawnLevel::build(branchingRoad());
  ASSERT_TRUE(a.level && b.level);
  EXPECT_EQ(a.level->record().encode(), b.level->record().encode());
  ASSERT_EQ(a.level->decorations().size(), b.level->decorations().size());
  for (std::size_t i = 0; i < a.level->decorations().size(); ++i) {
    EXPECT_EQ(a.level->decorations()[i].centre.x, b.level->decorations()[i].centre.x);
    EXPECT_STREQ(a.level->decorations()[i].motif, b.level->decorations()[i].motif);
  }
}

TEST(DrawnLevelTest, AFinishTappedOnTheRoadBecomesTheGoal) {
  DrawnRoad road = branchingRoad();
  road.finish = LevelPoint{810, 210};
  const DrawnLevelBuild build = DrawnLevel::build(road);
  ASSERT_TRUE(build.level);
  const GuidePoint goal = build.level->guidePoints().back();
  EXPECT_NEAR(goal.x, 810, 1);
  EXPECT_NEAR(goal.y, 200, 1);
  road.finish = LevelPoint{810, 400};
  EXPECT_TRUE(hasFault(DrawnLevel::build(road).faults, Kind::FinishOffRoad));
}

TEST(DrawnLevelTest, AKeptRecordOpensAsTheSameLevel) {
  const DrawnLevelBuild build = DrawnLevel::build(branchingRoad());
  ASSERT_TRUE(build.level);
  const auto bytes = build.level->record().encode();
  ASSERT_TRUE(bytes);
  const RoadRecordRead read = decodeRoadRecord(*bytes);
  ASSERT_TRUE(read.record) << read.error;
  const DrawnLevelOpen opened = DrawnLevel::open(*read.record);
  ASSERT_TRUE(opened.level) << opened.error;
  EXPECT_EQ(opened.level->record().encode(), bytes);
  EXPECT_EQ(opened.level->decorations().size(), build.level->decorations().size());
}

}  // namespace
}  // namespace roads_test

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "LevelCheck.h"
#include "Sketch.h"
#include "TableSource.h"

namespace {

// Slot 1 at the left walking right, the goal at the right end; a branch goes up in the middle.
LevelSummary sketchSummary() {
  return {4,
          slotRange(1, 12, {7}),
          {1, 200.0f, 300.0f, 270},
          {5, 438.0f, 300.0f, 270},
          {{9, 9930171.0f, 667.54f, 0}},
          60.0f,
          {160.0f, 300.0f},
          {463.0f, 300.0f},
          true};
}

const char* kSketch =
    "# a test road\n"
    "level 4\n"
    "main\n"
    "  200 300\n"
    "  438 300   # the goal\n"
    "branch\n"
    "  302 300\n"
    "  302 370\n";

Sketch parse(const std::string& text) {
  std::istringstream in(text);
  return parseSketch(in, "test.txt");
}

std::string errorOf(const std::string& text) {
  try {
    layOutLevel(parse(text), sketchSummary());
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(Sketch, LaysOutExactlyTheLevelsSlotsAlongTheRoads) {
  const std::vector<GuidePoint> points = layOutLevel(parse(kSketch), sketchSummary());
  ASSERT_EQ(points.size(), 11u);
  std::vector<int> slots;
  for (const GuidePoint& p : points) slots.push_back(p.slot);
  EXPECT_EQ(slots, slotRange(1, 12, {7}));
  const LevelCheckResult result = checkLevel(sketchSummary(), points);
  std::string faults;
  for (const LevelFault& fault : result.faults) faults += describeFault(4, fault) + "\n";
  EXPECT_TRUE(faults.empty()) << faults;
  EXPECT_EQ(result.stats.deadEnds, 1);
  EXPECT_EQ(result.stats.trailFootprints, 8);
}

TEST(Sketch, TurnsFootprintsTheWayTheChildWalks) {
  const std::vector<GuidePoint> points = layOutLevel(parse(kSketch), sketchSummary());
  for (const GuidePoint& p : points) {
    if (p.slot == 9) continue;
    EXPECT_EQ(p.angle, p.x == 302.0f && p.y > 300.0f ? 180 : 270) << "slot " << p.slot;
  }
}

TEST(Sketch, SameSketchGivesTheSameSource) {
  const std::string first = guidePointSource({layOutLevel(parse(kSketch), sketchSummary())});
  EXPECT_EQ(first, guidePointSource({layOutLevel(parse(kSketch), sketchSummary())}));
  EXPECT_NE(first.find("    {9, 9930171.0f, 667.54f, 0},\n"), std::string::npos);
  EXPECT_NE(first.find("    {1, 200.0f, 300.0f, 270},\n"), std::string::npos);
}

TEST(Sketch, ShortensTheStepsNextToATurnSoTheCornerCanBeCut) {
  // Evenly split, both roads would step 34 and leave 48.08 across the turn on a reach of 50.
  const LevelSummary summary{
      2,   slotRange(1, 9), {1, 200.0f, 300.0f, 270}, {9, 336.0f, 436.0f, 180},
      {},  50.0f,           {160.0f, 300.0f},         {336.0f, 461.0f},
      true};
  const std::vector<GuidePoint> points =
      layOutLevel(parse("level 2\nmain\n 200 300\n 336 300\n 336 436\n"), summary);
  ASSERT_EQ(points.size(), 9u);
  const auto at = [&](float x, float y) {
    return std::find_if(points.begin(), points.end(),
                        [&](const GuidePoint& p) { return p.x == x && p.y == y; });
  };
  ASSERT_NE(at(336.0f, 300.0f), points.end());
  const auto before = std::find_if(points.begin(), points.end(), [](const GuidePoint& p) {
    return p.y == 300.0f && p.x > 300.0f && p.x < 336.0f;
  });
  const auto after = std::find_if(points.begin(), points.end(), [](const GuidePoint& p) {
    return p.x == 336.0f && p.y > 300.0f && p.y < 336.0f;
  });
  ASSERT_NE(before, points.end());
  ASSERT_NE(after, points.end());
  EXPECT_LT(std::hypot(before->x - after->x, before->y - after->y), 50.0f - kCornerCutMargin);
  const LevelCheckResult result = checkLevel(summary, points);
  for (const LevelFault& fault : result.faults) {
    EXPECT_EQ(fault.rule.find("corner"), std::string::npos) << describeFault(2, fault);
  }
  EXPECT_GE(result.stats.minNeighbour, 27.0f);
  EXPECT_LE(result.stats.maxNeighbour, 44.0f);
}

// A straight road of ten points 28 apart on a reach of 60 with the goal numbered `goal`: every
// point is within reach of the one two steps back.
LevelSummary tightSummary(int goal) {
  return {4,
          slotRange(1, 10),
          {1, 200.0f, 300.0f, 270},
          {goal, 452.0f, 300.0f, 270},
          {},
          60.0f,
          {160.0f, 300.0f},
          {477.0f, 300.0f},
          true};
}

const char* kTightSketch = "level 4\nmain\n 200 300\n 452 300\n";

// The finger takes the newest footprint back on entering the next point's box and lays the
// lowest slot the one before reaches: so the numbers must rise along the road, up to the goal.
TEST(Sketch, NumbersPointsWithinReachOfTheOneTwoStepsBackInWalkingOrder) {
  const std::vector<GuidePoint> points = layOutLevel(parse(kTightSketch), tightSummary(10));
  ASSERT_EQ(points.size(), 10u);
  for (const GuidePoint& p : points) {
    EXPECT_FLOAT_EQ(p.x, 200.0f + 28.0f * static_cast<float>(p.slot - 1)) << "slot " << p.slot;
  }
}

// A corner on each turn of a zigzag: the checker's rules hold, the shuffled numbers among them.
TEST(Sketch, NumbersOnlyTheStepsWithinReachAndKeepsTheRestShuffled) {
  const char* sketch = "level 4\nmain\n 200 300\n 336 300\n 336 436\n 472 436\n";
  const LevelSummary summary{4,
                             slotRange(1, 13),
                             {1, 200.0f, 300.0f, 270},
                             {7, 472.0f, 436.0f, 270},
                             {},
                             60.0f,
                             {160.0f, 300.0f},
                             {497.0f, 436.0f},
                             true};
  const std::vector<GuidePoint> points = layOutLevel(parse(sketch), summary);
  const LevelCheckResult result = checkLevel(summary, points);
  for (const LevelFault& fault : result.faults) ADD_FAILURE() << describeFault(4, fault);
}

TEST(Sketch, RejectsAGoalNumberedTooLowForThePointsThatMustComeBeforeIt) {
  try {
    layOutLevel(parse(kTightSketch), tightSummary(6));
    ADD_FAILURE() << "laid out";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "the goal's slot is too low for the points that must come before it");
  }
}

TEST(Sketch, RejectsSketchesThatDoNotFitTheLevel) {
  EXPECT_NE(errorOf("level 4\nmain\n 201 300\n 438 300\n").find("start at slot 1"),
            std::string::npos);
  EXPECT_NE(errorOf("level 4\nmain\n 200 300\n 438 300\nbranch\n 302 350\n 302 450\n")
                .find("line 5: the branch does not start on an earlier road"),
            std::string::npos);
  EXPECT_NE(errorOf("level 4\nmain\n 200 300\n 260 300\n 260 340\n 438 340\n 438 300\n")
                .find("reach the goal turned 270"),
            std::string::npos);
  EXPECT_NE(errorOf("level 4\nmain\n 200 300\n 438 300\nbranch\n 302 300\n 302 900\n")
                .find("too long for 10 points"),
            std::string::npos);
}

// A level placed by hand keeps its points exactly: shared points, gaps and order included.
TEST(Sketch, CopiesListedPointsAsTheyStand) {
  const Sketch sketch = parse(
      "level 1\npoints   # slot x y angle\n"
      "  1 99.68 628.0 0\n  11 521.98 593.66 0\n  10 521.98 593.66 0\n  114 55.0 411.46 90\n");
  EXPECT_TRUE(sketch.roads.empty());
  const std::vector<GuidePoint> points = layOutLevel(sketch, sketchSummary());
  const GuidePoint expected[] = {{1, 99.68f, 628.0f, 0},
                                 {11, 521.98f, 593.66f, 0},
                                 {10, 521.98f, 593.66f, 0},
                                 {114, 55.0f, 411.46f, 90}};
  ASSERT_EQ(points.size(), std::size(expected));
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_EQ(points[i].slot, expected[i].slot) << i;
    EXPECT_EQ(points[i].x, expected[i].x) << i;
    EXPECT_EQ(points[i].y, expected[i].y) << i;
    EXPECT_EQ(points[i].angle, expected[i].angle) << i;
  }
  const std::string source = guidePointSource({points});
  EXPECT_NE(source.find("kLevel1GuidePoints[] = {\n    {1, 99.68f, 628.0f, 0},\n"
                        "    {11, 521.98f, 593.66f, 0},\n"),
            std::string::npos)
      << source;
}

TEST(Sketch, ReportsMalformedLinesWithTheirNumber) {
  const auto message = [](const std::string& text) {
    try {
      parse(text);
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  EXPECT_EQ(message("level 4\n 200 300\n"), "test.txt:2: a point before any road");
  EXPECT_EQ(message("level 4\nmain\n 200 x\n"), "test.txt:3: expected \"x y\"");
  EXPECT_EQ(message("level 4\nbranch\n"), "test.txt:2: the main road comes first and only once");
  EXPECT_EQ(message("level 12\n"), "test.txt:1: expected one \"level N\" with N from 1 to 10");
  EXPECT_EQ(message("level 0\n"), "test.txt:1: expected one \"level N\" with N from 1 to 10");
  EXPECT_EQ(message("level 1\npoints\n 1 2 3\n"), "test.txt:3: expected \"slot x y angle\"");
  EXPECT_EQ(message("level 1\npoints\n 1 2 3 45\n"),
            "test.txt:3: the angle must be 0, 90, 180 or 270");
  EXPECT_EQ(message("level 1\npoints\n 1 2 3 0\nmain\n"),
            "test.txt:4: a sketch lists its points once, or has roads");
  EXPECT_EQ(message("level 1\nmain\n 1 2\n 3 4\npoints\n"),
            "test.txt:5: a sketch lists its points once, or has roads");
  EXPECT_EQ(message("level 1\npoints\n"), "test.txt: the points block lists no point");
  EXPECT_EQ(message("main\n 1 2\n 3 4\n"), "test.txt: no \"level N\" line");
  EXPECT_EQ(message("level 4\nmain\n 1 2\n"), "test.txt:2: a road needs at least two points");
}

}  // namespace

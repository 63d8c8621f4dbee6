// The corner's drawing rules on plain data: strokes, taps, undo and the live checks.
#include "RoadDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A finger drawing straight from `a` to `b`, a point every two units.
void stroke(RoadDrawing& drawing, LevelPoint a, LevelPoint b) {
  ASSERT_TRUE(drawing.begin(a));
  const int steps = static_cast<int>(std::hypot(b.x - a.x, b.y - a.y) / 2) + 1;
  for (int s = 1; s <= steps; ++s) {
    const float t = static_cast<float>(s) / static_cast<float>(steps);
    drawing.moveTo({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
  }
  EXPECT_TRUE(drawing.lift());
}

bool has(const std::vector<RoadFault>& faults, RoadFault::Kind kind) {
  for (const RoadFault& fault : faults) {
    if (fault.kind == kind) return true;
  }
  return false;
}

TEST(RoadDrawing, TheStrokeInProgressIsCheckedAsTheFingerMoves) {
  RoadDrawing drawing;
  stroke(drawing, {150, 200}, {850, 200});
  ASSERT_TRUE(drawing.begin({500, 300}));
  drawing.moveTo({500, 320});
  drawing.moveTo({500, 400});
  EXPECT_TRUE(has(drawing.faults(), RoadFault::Kind::StartsInGrass)) << "before the lift";
  EXPECT_EQ(drawing.roadInProgress().strokes.size(), 2u);
  EXPECT_EQ(drawing.road().strokes.size(), 1u);
  drawing.cancel();
  EXPECT_TRUE(drawing.faults().empty()) << "a cancelled stroke leaves nothing";
}

TEST(RoadDrawing, ATapPutsTheFinishOnlyOnTheRoad) {
  RoadDrawing drawing;
  ASSERT_TRUE(drawing.begin({400, 400}));
  EXPECT_FALSE(drawing.lift()) << "a tap on an empty board";
  stroke(drawing, {150, 200}, {850, 200});
  ASSERT_TRUE(drawing.begin({400, 400}));
  EXPECT_FALSE(drawing.lift()) << "a tap in the grass";
  EXPECT_FALSE(drawing.road().finish);
  ASSERT_TRUE(drawing.begin({400, 210}));
  drawing.moveTo({404, 212});  // a finger that wobbles a little still taps
  EXPECT_TRUE(drawing.lift());
  ASSERT_TRUE(drawing.road().finish);
  EXPECT_EQ(drawing.finishPoint()->x, 400);
  EXPECT_EQ(drawing.road().strokes.size(), 1u);
}

TEST(RoadDrawing, UndoTakesBackTheNewestFirst) {
  RoadDrawing drawing;
  stroke(drawing, {150, 200}, {850, 200});
  ASSERT_TRUE(drawing.begin({600, 200}));
  ASSERT_TRUE(drawing.lift());
  stroke(drawing, {850, 200}, {850, 500});
  ASSERT_TRUE(drawing.undo());
  EXPECT_EQ(drawing.road().strokes.size(), 1u) << "the stroke drawn after the Finish";
  EXPECT_TRUE(drawing.road().finish);
  ASSERT_TRUE(drawing.undo());
  EXPECT_FALSE(drawing.road().finish);
  ASSERT_TRUE(drawing.undo());
  EXPECT_TRUE(drawing.road().strokes.empty());
  EXPECT_FALSE(drawing.undo());
  EXPECT_FALSE(drawing.startPoint());
  EXPECT_FALSE(drawing.finishPoint());
}

TEST(RoadDrawing, AFinishOnAStrokeTakenBackGoesWithIt) {
  RoadDrawing drawing;
  stroke(drawing, {150, 200}, {850, 200});
  stroke(drawing, {850, 200}, {850, 500});
  ASSERT_TRUE(drawing.begin({850, 450}));
  ASSERT_TRUE(drawing.lift());
  stroke(drawing, {150, 200}, {150, 500});
  ASSERT_TRUE(drawing.undo());
  ASSERT_TRUE(drawing.undo());
  EXPECT_EQ(drawing.road().strokes.size(), 2u);
  EXPECT_FALSE(drawing.road().finish);
}

TEST(RoadDrawing, ClearKeepsTheGroundAndTheStrokesStopAtTheLimit) {
  RoadDrawing drawing;
  drawing.setGround(RoadGround::Winter);
  for (std::size_t k = 0; k < kMaxRoadStrokes; ++k) {
    stroke(drawing, {100.0f + 40 * static_cast<float>(k), 100}, {100.0f + 40 * k, 200});
  }
  EXPECT_FALSE(drawing.begin({500, 500})) << "no stroke past the limit";
  EXPECT_FALSE(drawing.isDrawing());
  drawing.clear();
  EXPECT_TRUE(drawing.road().strokes.empty());
  EXPECT_EQ(drawing.road().ground, RoadGround::Winter);
  EXPECT_TRUE(drawing.begin({500, 500}));
}

TEST(RoadDrawing, TheFinishStandsAtTheEndOfTheLongestBranchUntilOneIsPut) {
  RoadDrawing drawing;
  stroke(drawing, {150, 200}, {850, 200});
  stroke(drawing, {300, 200}, {300, 300});
  ASSERT_TRUE(drawing.finishPoint());
  EXPECT_NEAR(drawing.finishPoint()->x, 850, 1);
  EXPECT_NEAR(drawing.startPoint()->x, 150, 1);
}

}  // namespace

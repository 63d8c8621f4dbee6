#include <gtest/gtest.h>

#include <cmath>

#include "RoadDrawings.h"
#include "RoadRecord.h"
#include "StrokeTracer.h"

namespace roads_test {
namespace {

float distance(LevelPoint a, LevelPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(StrokeTracerTest, AStraightWobblyLineBecomesItsTwoEnds) {
  StrokeTracer tracer;
  tracer.begin({100, 300});
  for (int x = 102; x <= 600; x += 2) {
    tracer.moveTo({static_cast<float>(x), 300.0f + ((x / 2) % 2 == 0 ? 0.6f : -0.6f)});
  }
  const RoadStroke stroke = tracer.stroke();
  ASSERT_EQ(stroke.size(), 2u);
  EXPECT_NEAR(stroke.front().x, 100, 0.01);
  EXPECT_NEAR(stroke.back().x, 600, 0.01);
}

TEST(StrokeTracerTest, ACornerKeepsAKnotAtTheCorner) {
  const RoadStroke stroke = traced({{100, 100}, {400, 100}, {400, 500}});
  ASSERT_GE(stroke.size(), 3u);
  float nearest = 1e9f;
  for (LevelPoint p : stroke) nearest = std::min(nearest, distance(p, {400, 100}));
  EXPECT_LT(nearest, 6.0f);
}

TEST(StrokeTracerTest, KnotsAreSpacedOnTheGridAndWithinTheLimit) {
  // A tight zigzag asks for many knots: they stay apart, on the grid, and few enough.
  std::vector<LevelPoint> zigzag;
  for (int i = 0; i < 120; ++i) {
    zigzag.push_back({60.0f + 7.0f * static_cast<float>(i), i % 2 == 0 ? 300.0f : 340.0f});
  }
  const RoadStroke stroke = traced(zigzag);
  ASSERT_GE(stroke.size(), 2u);
  EXPECT_LE(stroke.size(), kMaxStrokePoints);
  for (std::size_t i = 1; i < stroke.size(); ++i) {
    EXPECT_GE(distance(stroke[i - 1], stroke[i]), StrokeTracer::kMinKnotSpacing * 0.99f);
  }
  for (LevelPoint p : stroke) {
    EXPECT_EQ(p.x, RoadRecord::onGrid(p).x);
    EXPECT_EQ(p.y, RoadRecord::onGrid(p).y);
  }
}

TEST(StrokeTracerTest, AFingerThatHasNotMovedGivesOnePoint) {
  StrokeTracer tracer;
  tracer.begin({200, 200});
  tracer.moveTo({200.5f, 200.0f});
  EXPECT_EQ(tracer.stroke().size(), 1u);
  EXPECT_EQ(tracer.rawPoints().size(), 1u);
}

}  // namespace
}  // namespace roads_test

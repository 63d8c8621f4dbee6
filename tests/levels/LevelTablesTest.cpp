#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "LevelSummary.h"
#include "LevelTables.h"

namespace {

std::optional<GuidePoint> slotOf(int level, int slot) {
  for (const GuidePoint& point : guidePointsOfLevel(level)) {
    if (point.slot == slot) return point;
  }
  return std::nullopt;
}

void expectPoint(int level, GuidePoint expected) {
  const std::optional<GuidePoint> point = slotOf(level, expected.slot);
  ASSERT_TRUE(point) << "level " << level << " slot " << expected.slot;
  EXPECT_EQ(point->x, expected.x) << "slot " << expected.slot;
  EXPECT_EQ(point->y, expected.y) << "slot " << expected.slot;
  EXPECT_EQ(point->angle, expected.angle) << "slot " << expected.slot;
}

TEST(LevelOne, ReadsBackTheTrickyEntries) {
  EXPECT_EQ(guidePointsOfLevel(1).size(), 113u);
  expectPoint(1, {10, 521.98f, 593.66f, 0});
  expectPoint(1, {11, 521.98f, 593.66f, 0});
  expectPoint(1, {63, 203.01f, 194.31f, 270});
  expectPoint(1, {64, 203.01f, 194.31f, 270});
  expectPoint(1, {114, 55.0f, 411.46f, 90});
  expectPoint(1, {1, 99.68f, 628.0f, 0});
  expectPoint(1, {80, 906.0f, 245.23f, 270});
  EXPECT_FALSE(slotOf(1, 90));
}

TEST(LevelTables, MarkerRowsOfFirstAndLastLevels) {
  EXPECT_EQ(kStepCounts[0], 80);
  EXPECT_EQ(kStartPositions[0].x, 100.18f);
  EXPECT_EQ(kStartPositions[0].y, 658.55f);
  EXPECT_EQ(kFinishRotations[0], 270);
  EXPECT_EQ(kStepCounts[9], 25);
  EXPECT_EQ(kFinishPositions[9].x, 107.17f);
  EXPECT_EQ(kFinishPositions[9].y, 183.83f);
  EXPECT_EQ(kStartRotations[4], 270);
}

TEST(LevelTables, OnlyLevelsOneToTenHaveGuidePoints) {
  EXPECT_TRUE(guidePointsOfLevel(0).empty());
  EXPECT_TRUE(guidePointsOfLevel(11).empty());
  for (int level = 1; level <= kLevelCount; ++level) {
    EXPECT_FALSE(guidePointsOfLevel(level).empty()) << "level " << level;
  }
}

TEST(LevelTables, StepReachIsLongerOnTheBlackFootprintLevels) {
  for (int level = 1; level <= kLevelCount; ++level) {
    const bool longer = level == 3 || level == 4 || level == 5 || level == 9 || level == 10;
    EXPECT_EQ(stepReachOfLevel(level), longer ? 60.0f : 50.0f) << "level " << level;
  }
}

TEST(LevelSummary, AgreesWithTheMarkerTablesAndSlotCounts) {
  const int counts[kLevelCount] = {113, 113, 104, 104, 81, 119, 170, 151, 107, 83};
  for (int level = 1; level <= kLevelCount; ++level) {
    const LevelSummary summary = levelSummary(level);
    EXPECT_EQ(summary.goal.slot, kStepCounts[static_cast<size_t>(level - 1)]) << level;
    EXPECT_EQ(summary.slots.size(), static_cast<size_t>(counts[level - 1])) << level;
  }
  EXPECT_THROW(levelSummary(11), std::out_of_range);
}

TEST(AuthoredLevels, KeepTheirGapsAndParkedSlot) {
  EXPECT_FALSE(slotOf(2, 15));
  EXPECT_FALSE(slotOf(3, 102));
  EXPECT_FALSE(slotOf(3, 111));
  EXPECT_TRUE(slotOf(3, 112));
  EXPECT_TRUE(slotOf(3, 114));
  EXPECT_FALSE(slotOf(7, 119));
  EXPECT_TRUE(slotOf(7, 171));
  EXPECT_FALSE(slotOf(10, 79));
  expectPoint(5, {64, 9930171.0f, 667.54f, 0});
  expectPoint(8, {42, 489.54f, 453.39f, 0});
}

}  // namespace

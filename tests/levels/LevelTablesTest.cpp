#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>

#include "LevelDef.h"
#include "LevelSummary.h"
#include "Sketch.h"

namespace {

std::optional<GuidePoint> slotOf(int level, int slot) {
  for (const GuidePoint& point : levelDef(level)->guidePoints) {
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
  EXPECT_EQ(levelDef(1)->guidePoints.size(), 113u);
  expectPoint(1, {10, 521.98f, 593.66f, 0});
  expectPoint(1, {11, 521.98f, 593.66f, 0});
  expectPoint(1, {63, 203.01f, 194.31f, 270});
  expectPoint(1, {64, 203.01f, 194.31f, 270});
  expectPoint(1, {114, 55.0f, 411.46f, 90});
  expectPoint(1, {1, 99.68f, 628.0f, 0});
  expectPoint(1, {80, 906.0f, 245.23f, 270});
  EXPECT_FALSE(slotOf(1, 90));
}

TEST(LevelDefs, MarkerRowsOfFirstAndLastLevels) {
  EXPECT_EQ(levelDef(1)->goalSlot, 80);
  EXPECT_EQ(levelDef(1)->start.position.x, 100.18f);
  EXPECT_EQ(levelDef(1)->start.position.y, 658.55f);
  EXPECT_EQ(levelDef(1)->finish.angle, 270);
  EXPECT_EQ(levelDef(10)->goalSlot, 25);
  EXPECT_EQ(levelDef(10)->finish.position.x, 107.17f);
  EXPECT_EQ(levelDef(10)->finish.position.y, 183.83f);
  EXPECT_EQ(levelDef(5)->start.angle, 270);
}

TEST(LevelDefs, TheLookupGivesLevelsOneToTenTheirOwnRowsAndNothingElse) {
  EXPECT_EQ(levelDef(0), nullptr);
  EXPECT_EQ(levelDef(11), nullptr);
  EXPECT_EQ(levelDef(-1), nullptr);
  ASSERT_EQ(allLevels().size(), static_cast<size_t>(kLevelCount));
  for (int level = 1; level <= kLevelCount; ++level) {
    const LevelDef* def = levelDef(level);
    ASSERT_NE(def, nullptr) << "level " << level;
    EXPECT_EQ(def, &allLevels()[static_cast<size_t>(level - 1)]) << "level " << level;
    EXPECT_EQ(def->number, level);
    EXPECT_FALSE(def->guidePoints.empty()) << "level " << level;
  }
}

// The light grounds of the farm and the snow carry dark footprints, and those levels step
// further.
TEST(LevelDefs, GroundFootprintsAndReachGoTogether) {
  struct Look {
    const char* ground;
    bool dark;
  };
  const Look looks[kLevelCount] = {
      {"Level12background.png", false},  {"Level12background.png", false},
      {"Level345background.png", true},  {"Level345background.png", true},
      {"Level345background.png", true},  {"Level678background.png", false},
      {"Level678background.png", false}, {"Level678background.png", false},
      {"Level910background.png", true},  {"Level910background.png", true}};
  for (const LevelDef& def : allLevels()) {
    const Look& look = looks[def.number - 1];
    EXPECT_STREQ(def.ground, look.ground) << "level " << def.number;
    EXPECT_EQ(def.footprints, look.dark ? FootprintColour::Dark : FootprintColour::Light)
        << "level " << def.number;
    EXPECT_EQ(def.stepReach, look.dark ? 60.0f : 50.0f) << "level " << def.number;
  }
}

// Each row must carry its own level's table: the one its sketch lays out, not a neighbour's.
TEST(LevelDefs, EveryDefinitionHoldsThePointsOfItsOwnSketch) {
  for (const LevelDef& def : allLevels()) {
    const std::string path =
        std::string(FT_LEVEL_SKETCHES) + "/level" + std::to_string(def.number) + ".txt";
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    const Sketch sketch = parseSketch(in, path);
    ASSERT_EQ(sketch.level, def.number) << path;
    const std::vector<GuidePoint> laid = layOutLevel(sketch, levelSummary(def.number));
    ASSERT_EQ(laid.size(), def.guidePoints.size()) << path;
    for (size_t i = 0; i < laid.size(); ++i) {
      const GuidePoint& a = laid[i];
      const GuidePoint& b = def.guidePoints[i];
      EXPECT_TRUE(a.slot == b.slot && a.x == b.x && a.y == b.y && a.angle == b.angle)
          << path << " point " << i << ": slot " << a.slot << " in the sketch, " << b.slot
          << " in the definition";
    }
  }
}

TEST(LevelSummary, AgreesWithTheMarkerTablesAndSlotCounts) {
  const int counts[kLevelCount] = {113, 113, 104, 104, 81, 119, 170, 151, 107, 83};
  for (int level = 1; level <= kLevelCount; ++level) {
    const LevelSummary summary = levelSummary(level);
    EXPECT_EQ(summary.goal.slot, levelDef(level)->goalSlot) << level;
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

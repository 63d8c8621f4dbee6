// A finger that follows the road's centre line from the first footprint to the goal lays every
// guide point on its way, in road order, whatever numbers the points carry.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "ChildFinger.h"
#include "LevelDef.h"
#include "TrailHelpers.h"

namespace game_test {
namespace {

// Authored road neighbours stand at most 44 units apart; a wider step means a point was left
// out. Level 1's given table has neighbours up to 50 apart.
constexpr float kLongestStep = 45.0f;

std::string describe(const std::vector<engine::Vec2>& points) {
  std::ostringstream out;
  for (const engine::Vec2& p : points) out << " (" << p.x << ", " << p.y << ")";
  return out.str();
}

class CentreLineTest : public ::testing::TestWithParam<int> {};

TEST_P(CentreLineTest, AFingerOnTheCentreLineLaysEveryPointOfItsWay) {
  const int level = GetParam();
  const std::vector<engine::Vec2> line = roadLine(level);
  ASSERT_GE(line.size(), 2u) << "no trail to the goal";
  Trail trail = trailOfLevel(level);
  trail.touchDown(line.front());
  for (std::size_t k = 1; k < line.size() && !trail.reachedGoal(); ++k) {
    for (engine::Vec2 p : engine::pointsAlong(line[k - 1], line[k], 4)) {
      trail.moveTo(p);
      if (trail.reachedGoal()) break;
    }
  }
  ASSERT_TRUE(trail.reachedGoal()) << "stuck with " << trail.newestStep() << " footprints";
  const std::vector<engine::Vec2> laid = pointsOf(trail, laidGuides(trail));
  for (std::size_t j = 1; j < laid.size() && level > 1; ++j) {
    EXPECT_LE(laid[j - 1].distance(laid[j]), kLongestStep)
        << "between footprints " << j << " at (" << laid[j - 1].x << ", " << laid[j - 1].y
        << ") and " << j + 1 << " at (" << laid[j].x << ", " << laid[j].y << ")";
  }
  EXPECT_TRUE(laid == line) << "laid:" << describe(laid) << "\nway: " << describe(line);
}

INSTANTIATE_TEST_SUITE_P(Levels, CentreLineTest, ::testing::Range(1, kLevelCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace game_test

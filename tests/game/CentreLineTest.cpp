// A finger that follows the road's centre line from the first footprint to the goal lays every
// guide point on its way, in road order, whatever numbers the points carry.
#include <algorithm>
#include <sstream>
#include <vector>

#include "LevelTables.h"
#include "TracingHelpers.h"

namespace game_test {
namespace {

// Authored road neighbours stand at most 44 units apart; a wider step means a point was left
// out. Level 1's given table has neighbours up to 50 apart.
constexpr float kLongestStep = 45.0f;

// The road's points along the shortest trail. Within the reach the trail steps over corners and
// close points, so every point nearer to both ends of a step than they are to each other goes
// back in between them.
std::vector<engine::Vec2> centreLine(int level) {
  std::vector<engine::Vec2> points;
  for (const GuidePoint& p : guidePointsOfLevel(level)) points.push_back({p.x, p.y});
  std::vector<engine::Vec2> line;
  for (int slot : shortestTrail(level, kStepCounts[level - 1])) {
    for (const GuidePoint& p : guidePointsOfLevel(level)) {
      if (p.slot == slot) line.push_back({p.x, p.y});
    }
  }
  for (std::size_t k = 1; k < line.size();) {
    const float step = line[k - 1].distance(line[k]);
    const engine::Vec2* between = nullptr;
    float nearest = step;
    for (const engine::Vec2& c : points) {
      const float far = std::max(line[k - 1].distance(c), c.distance(line[k]));
      if (far < nearest) {
        nearest = far;
        between = &c;
      }
    }
    if (between) {
      line.insert(line.begin() + static_cast<long>(k), *between);
    } else {
      ++k;
    }
  }
  return line;
}

std::string describe(const std::vector<engine::Vec2>& points) {
  std::ostringstream out;
  for (const engine::Vec2& p : points) out << " (" << p.x << ", " << p.y << ")";
  return out.str();
}

class CentreLineTest : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(CentreLineTest, AFingerOnTheCentreLineLaysEveryPointOfItsWay) {
  const int level = GetParam();
  launch();
  PlayArea1* board = openBoard(level);
  ASSERT_NE(board, nullptr);
  const std::vector<engine::Vec2> line = centreLine(level);
  ASSERT_GE(line.size(), 2u) << "no trail to the goal";
  Finger finger(*this, *board);
  finger.down(line.front());
  for (std::size_t k = 1; k < line.size() && !board->levelComplete; ++k) {
    finger.dragTo(line[k], [&] { return board->levelComplete; });
  }
  finger.up();
  ASSERT_TRUE(board->levelComplete) << "stuck with " << board->currentStep - 1 << " footprints";
  // The goal's footprint is laid in the trail slot the trail stopped at.
  std::vector<engine::Vec2> laid;
  for (int j = 1; j <= board->currentStep; ++j) laid.push_back(board->trailSteps[j]->position());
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

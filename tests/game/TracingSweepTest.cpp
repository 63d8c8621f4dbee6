// Every level traced by fingers that are neither slow nor on the road's middle: paths shifted
// from the centre line by every offset a finger on the road can have, into or round the
// corners, with 4 to 60 view pixels between move events, at 1024 x 768 and on the squeezed
// 1920 x 1080 board. Each must reach the goal without laying a footprint the finger never came
// near.
#include <cmath>
#include <sstream>

#include "LevelTables.h"
#include "TracingHelpers.h"

namespace game_test {
namespace {

constexpr float kRoadHalfWidth = 18.0f;
constexpr float kWidestOffset = kRoadHalfWidth - 2.0f;
const std::vector<float> kStrides = {4, 15, 30, 60};

struct SweepCase {
  int level;
  int width;
  int height;
};

void PrintTo(const SweepCase& c, std::ostream* os) {
  *os << "level" << c.level << "_" << c.width << "x" << c.height;
}

std::vector<engine::Vec2> centreLine(const PlayArea1& board, int level) {
  std::vector<engine::Vec2> line;
  for (int slot : shortestTrail(level, kStepCounts[level - 1])) {
    line.push_back(board.guideSteps[slot]->position());
  }
  return line;
}

// Plays one finger path on a fresh board; empty when it reached the goal with every footprint
// near the path, else what went wrong.
std::string play(GameTest& test, int level, const std::vector<engine::Vec2>& path, float stride) {
  PlayArea1* board = test.openBoard(level);
  std::string fault;
  std::vector<engine::Vec2> seen(PlayArea1::kStepSlots + 1);
  // After every move: each footprint that changed place stands near the finger's path.
  auto checkTrail = [&] {
    const int last = board->levelComplete ? board->currentStep : board->currentStep - 1;
    for (int j = 2; j <= last && fault.empty(); ++j) {
      const engine::Vec2 laid = board->trailSteps[j]->position();
      if (laid == seen[j]) continue;
      seen[j] = laid;
      // The box rule lays a point whose box the finger entered, which near an inner corner may
      // be further off than the road is wide; anything else must be on the finger's way.
      const float away = distanceToPath(path, laid);
      if (away <= kRoadHalfWidth || pathMeetsBox(path, board->trailSteps[j]->boundingBox())) {
        continue;
      }
      std::ostringstream out;
      out << "footprint " << j << " at (" << laid.x << ", " << laid.y << ") is " << away
          << " from the finger's path";
      fault = out.str();
    }
    return board->levelComplete || !fault.empty();
  };
  ViewFinger finger(test, *board);
  finger.down(path.front());
  finger.dragThrough(path, stride, checkTrail);
  finger.up();
  if (!fault.empty()) return fault;
  if (!board->levelComplete) {
    const engine::Vec2 newest = board->trailSteps[board->currentStep - 1]->position();
    std::ostringstream out;
    out << "stuck with " << board->currentStep - 1 << " footprints, the newest at (" << newest.x
        << ", " << newest.y << ")";
    return out.str();
  }
  return "";
}

class TracingSweepTest : public GameTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(TracingSweepTest, EveryFingerOnTheRoadReachesTheGoalAtAnySpeed) {
  const SweepCase c = GetParam();
  launch(c.width, c.height);
  const std::vector<engine::Vec2> centre = centreLine(*openBoard(c.level), c.level);
  ASSERT_GT(centre.size(), 1u);
  int failures = 0;
  for (float offset = -kWidestOffset; offset <= kWidestOffset; offset += 1) {
    for (bool rounded : {false, true}) {
      const std::vector<engine::Vec2> path = shiftedPath(centre, offset, rounded, kWidestOffset);
      for (float stride : kStrides) {
        const std::string fault = play(*this, c.level, path, stride);
        if (fault.empty()) continue;
        if (++failures <= 10) {
          ADD_FAILURE() << "offset " << offset << (rounded ? " rounded" : " sharp") << ", "
                        << stride << " px a move: " << fault;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

std::vector<SweepCase> sweepCases() {
  std::vector<SweepCase> cases;
  for (int level = 1; level <= kLevelCount; ++level) {
    cases.push_back({level, 1024, 768});
    cases.push_back({level, 1920, 1080});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Levels, TracingSweepTest, ::testing::ValuesIn(sweepCases()),
                         [](const ::testing::TestParamInfo<SweepCase>& info) {
                           return "Level" + std::to_string(info.param.level) + "_" +
                                  std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace game_test

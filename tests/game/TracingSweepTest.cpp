// Every level traced by fingers that are neither slow nor on the road's middle: paths shifted
// from the centre line by every offset a finger on the road can have, into or round the
// corners, with 4 to 60 view pixels between move events, at 1024 x 768 and on the squeezed
// 1920 x 1080 board. Each must reach the goal without laying a footprint the finger never came
// near. The board of each case gives the view's scale; the paths run on its trail's rules.
#include <cmath>
#include <sstream>

#include "LevelDef.h"
#include "TracingHelpers.h"
#include "TrailHelpers.h"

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

// Plays one finger path, `stride` layer units a move; empty when it reached the goal with every
// footprint near the path, else what went wrong.
std::string play(int level, const std::vector<engine::Vec2>& path, float stride) {
  Trail trail = trailOfLevel(level);
  std::string fault;
  std::vector<int> seen(Trail::kGuideSlots + 1);
  // After every move: each footprint that changed place stands near the finger's path.
  auto checkTrail = [&] {
    for (int j = 2; j <= trail.newestStep() && fault.empty(); ++j) {
      const int guide = trail.guideOfStep(j);
      if (guide == seen[j]) continue;
      seen[j] = guide;
      // The box rule lays a point whose box the finger entered, which near an inner corner may
      // be further off than the road is wide; anything else must be on the finger's way.
      const engine::Vec2 laid = trail.guidePosition(guide);
      const float away = distanceToPath(path, laid);
      if (away <= kRoadHalfWidth || pathMeetsBox(path, trail.guideBox(guide))) continue;
      std::ostringstream out;
      out << "footprint " << j << " at (" << laid.x << ", " << laid.y << ") is " << away
          << " from the finger's path";
      fault = out.str();
    }
    return trail.reachedGoal() || !fault.empty();
  };
  trail.touchDown(path.front());
  moveThrough(trail, path, stride, checkTrail);
  if (!fault.empty()) return fault;
  if (!trail.reachedGoal()) {
    const engine::Vec2 newest = trail.guidePosition(trail.newestGuide());
    std::ostringstream out;
    out << "stuck with " << trail.newestStep() << " footprints, the newest at (" << newest.x << ", "
        << newest.y << ")";
    return out.str();
  }
  return "";
}

class TracingSweepTest : public GameTest, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(TracingSweepTest, EveryFingerOnTheRoadReachesTheGoalAtAnySpeed) {
  const SweepCase c = GetParam();
  launch(c.width, c.height);
  PlayBoard* board = openBoard(c.level);
  // Layer units per view pixel: the view is an exact fit, the board squeezed as a whole.
  const float layerPerView = 100 / toView(*board, {100, 0}).distance(toView(*board, {0, 0}));
  ASSERT_NEAR(100 / toView(*board, {0, 100}).distance(toView(*board, {0, 0})), layerPerView, 1e-3f)
      << "the same scale across as up";
  const std::vector<engine::Vec2> centre =
      pointsOf(board->trail(), shortestTrail(c.level, levelDef(c.level)->goalSlot));
  ASSERT_GT(centre.size(), 1u);
  int failures = 0;
  for (float offset = -kWidestOffset; offset <= kWidestOffset; offset += 1) {
    for (bool rounded : {false, true}) {
      const std::vector<engine::Vec2> path = shiftedPath(centre, offset, rounded, kWidestOffset);
      for (float stride : kStrides) {
        const std::string fault = play(c.level, path, stride * layerPerView);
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

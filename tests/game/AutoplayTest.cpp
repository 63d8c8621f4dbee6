// Every level played through: a finger drags along a chain of guide points from the first to
// the goal, in view pixels at 60 move events a second, and reaches the popup with three stars.
#include <cmath>

#include "Globals.h"
#include "LevelCompletePopup.h"
#include "LevelDef.h"
#include "TracingHelpers.h"

namespace game_test {
namespace {

struct PlayCase {
  int level;
  int width;
  int height;
};

void PrintTo(const PlayCase& c, std::ostream* os) {
  *os << "level" << c.level << "_" << c.width << "x" << c.height;
}

// Drags along `path` from its first point, `stride` units a move, weaving up to `weave` units
// either side of the road's middle, until the level is complete. With `stopWhenLost`, stops
// where the trail did not follow the finger to the end of a piece and returns false.
bool weaveAlong(Finger& finger, PlayBoard& board, const std::vector<int>& path, float stride,
                float weave, bool stopWhenLost) {
  float travelled = 0;
  for (std::size_t k = 1; k < path.size() && !board.levelComplete; ++k) {
    const engine::Vec2 from = board.guideSteps[path[k - 1]]->position();
    const engine::Vec2 to = board.guideSteps[path[k]]->position();
    const float length = from.distance(to);
    const engine::Vec2 across{-(to.y - from.y) / length, (to.x - from.x) / length};
    for (float along = stride; !board.levelComplete; along += stride) {
      const float t = std::min(along, length);
      const float offset = weave * std::sin((travelled + t) / 40.0f);
      finger.dragTo(from + (to - from) * (t / length) + across * offset);
      if (t == length) break;
    }
    travelled += length;
    if (stopWhenLost && !board.levelComplete &&
        board.trail().guidePosition(board.trail().newestGuide()) != to) {
      return false;
    }
  }
  return true;
}

class AutoplayTest : public GameTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AutoplayTest, TracesFromStartToFinishAndEarnsThreeStars) {
  const PlayCase c = GetParam();
  launch(c.width, c.height);
  PlayBoard* board = openBoard(c.level);
  ASSERT_NE(board, nullptr);
  const int goal = levelDef(c.level)->goalSlot;
  const std::vector<int> path = shortestTrail(c.level, goal);
  ASSERT_FALSE(path.empty()) << "no chain of points to the goal";
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  for (std::size_t k = 1; k < path.size() && !board->levelComplete; ++k) {
    finger.dragTo(board->guideSteps[path[k]]->position(), [&] { return board->levelComplete; });
  }
  finger.up();
  ASSERT_TRUE(board->levelComplete)
      << "stuck with " << board->trail().newestStep() << " footprints";
  EXPECT_EQ(board->trail().newestGuide(), goal);
  EXPECT_EQ(board->trailSteps[board->trail().newestStep()]->position(),
            board->guideSteps[goal]->position());
  EXPECT_EQ(earnedStars, 3);
  wait(3.0);
  LevelCompletePopup* popup = nullptr;
  for (const auto& child : board->children()) {
    if (!popup) popup = dynamic_cast<LevelCompletePopup*>(child.get());
  }
  ASSERT_NE(popup, nullptr);
  wait(0.4);
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(popup->stars[k]->scaleX(), 1.0f) << k;
}

// A child's finger is neither slow nor on the centre line: 12 units a move (720 a second) and
// weaving up to 12 units either side of the road's middle, which is 18 units half-wide.
TEST_P(AutoplayTest, ABriskWeavingFingerAlsoReachesTheGoal) {
  const PlayCase c = GetParam();
  launch(c.width, c.height);
  PlayBoard* board = openBoard(c.level);
  ASSERT_NE(board, nullptr);
  const std::vector<int> path = shortestTrail(c.level, levelDef(c.level)->goalSlot);
  ASSERT_FALSE(path.empty());
  Finger finger(*this, *board, 12.0f);
  finger.down(board->guideSteps[1]->position());
  weaveAlong(finger, *board, path, 12.0f, 12.0f, false);
  finger.up();
  EXPECT_TRUE(board->levelComplete)
      << "stuck with " << board->trail().newestStep() << " footprints";
}

// Cutting a corner along its inner edge passes over the footprint before the corner, which
// takes the corner's footprint back and leaves the next point out of reach: the trail waits at
// the corner. A child who goes back to the newest footprint picks the trail up again.
TEST_P(AutoplayTest, AFingerThatLosesTheTrailPicksItUpAtTheNewestFootprint) {
  const PlayCase c = GetParam();
  launch(c.width, c.height);
  PlayBoard* board = openBoard(c.level);
  ASSERT_NE(board, nullptr);
  const std::vector<int> path = shortestTrail(c.level, levelDef(c.level)->goalSlot);
  ASSERT_FALSE(path.empty());
  Finger finger(*this, *board, 6.0f);
  finger.down(board->guideSteps[1]->position());
  if (!weaveAlong(finger, *board, path, 6.0f, 17.0f, true)) {
    // Lost: lift, put the finger on the newest footprint and follow the road from there.
    finger.up();
    const int newestSlot = board->trail().newestGuide();
    finger.down(board->trail().guidePosition(newestSlot));
    finger.dragAlong(shortestTrail(c.level, levelDef(c.level)->goalSlot, newestSlot));
  }
  finger.up();
  EXPECT_TRUE(board->levelComplete)
      << "stuck with " << board->trail().newestStep() << " footprints";
}

std::vector<PlayCase> everyLevel() {
  std::vector<PlayCase> cases;
  for (int level = 1; level <= kLevelCount; ++level) cases.push_back({level, 1024, 768});
  // Squeezed boards convert the finger too.
  cases.push_back({1, 1920, 1080});
  cases.push_back({7, 1920, 1080});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Levels, AutoplayTest, ::testing::ValuesIn(everyLevel()),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                           return "Level" + std::to_string(info.param.level) + "_" +
                                  std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace game_test

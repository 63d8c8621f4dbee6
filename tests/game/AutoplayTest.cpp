// Every level played through: a finger drags along a chain of guide points from the first to
// the goal, in view pixels at 60 move events a second, and reaches the popup with three stars.
#include "Globals.h"
#include "LevelTables.h"
#include "Pop_menu.h"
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

class AutoplayTest : public GameTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AutoplayTest, TracesFromStartToFinishAndEarnsThreeStars) {
  const PlayCase c = GetParam();
  launch(c.width, c.height);
  PlayArea1* board = openBoard(c.level);
  ASSERT_NE(board, nullptr);
  const int goal = kStepCounts[c.level - 1];
  const std::vector<int> path = pathTo(c.level, goal);
  ASSERT_FALSE(path.empty()) << "no chain of points to the goal";
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  for (std::size_t k = 1; k < path.size() && !board->levelComplete; ++k) {
    finger.dragTo(board->guideSteps[path[k]]->position(), [&] { return board->levelComplete; });
  }
  finger.up();
  ASSERT_TRUE(board->levelComplete) << "stuck with " << board->currentStep - 1 << " footprints";
  EXPECT_EQ(board->trailSteps[board->currentStep]->position(), board->guideSteps[goal]->position());
  EXPECT_EQ(is_star, 3);
  wait(3.0);
  Pop_menu* popup = nullptr;
  for (const auto& child : board->children()) {
    if (!popup) popup = dynamic_cast<Pop_menu*>(child.get());
  }
  ASSERT_NE(popup, nullptr);
  wait(0.4);
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(popup->stars[k]->scaleX(), 1.0f) << k;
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

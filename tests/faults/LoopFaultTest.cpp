// The frame loop stopped and started hundreds of times in the middle of a level, as a child
// switching apps would: the rating does not count the stopped time and the trail stays exactly
// where it was.
#include <vector>

#include "FaultFixture.h"
#include "Globals.h"
#include "PlayBoard.h"

namespace faults {
namespace {

TEST_F(FaultTest, StoppingTheLoopHundredsOfTimesKeepsTrailAndRating) {
  launch();
  PlayBoard* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  traceToGoal(*board, 6);
  ASSERT_GT(board->trail().newestStep(), 3);
  const int step = board->trail().newestStep();
  std::vector<engine::Vec2> trail;
  for (int j = 1; j <= step; ++j) trail.push_back(board->trailSteps[j]->position());
  const int ticks = board->playTicks;

  constexpr int kTrips = 300;
  constexpr int kFramesAway = 60;  // a second each time: five minutes in all
  constexpr int kFramesBack = 3;   // fifteen seconds in all
  for (int trip = 0; trip < kTrips; ++trip) {
    const int before = board->playTicks;
    app_->enteredBackground();
    frames(kFramesAway);
    ASSERT_EQ(board->playTicks, before) << "the rating ran while stopped, trip " << trip;
    app_->enteringForeground();
    frames(kFramesBack);
  }
  EXPECT_NEAR(board->playTicks, ticks + kTrips * kFramesBack / 6, 1);
  EXPECT_EQ(board->trail().newestStep(), step);
  for (int j = 1; j <= step; ++j) {
    ASSERT_EQ(board->trailSteps[j]->position(), trail[j - 1]) << "footprint " << j;
  }
  traceToGoal(*board);
  ASSERT_TRUE(board->levelComplete);
  // Less than half a minute of play and five minutes away: still three stars.
  EXPECT_EQ(earnedStars, 3);
}

}  // namespace
}  // namespace faults

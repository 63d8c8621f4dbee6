// Where to go on: when the trail waits, its newest footprint pulses until the trail changes or
// the level ends. Nothing a finger can touch changes with it.
#include "LevelTables.h"
#include "TracingHelpers.h"

namespace game_test {
namespace {

bool pulsing(const PlayArea1& board) {
  return board.newestPulse && board.newestPulse->isVisible() &&
         board.newestPulse->numberOfRunningActions() == 1;
}

// Level 1 from the Start marker runs straight down: slots 1, 25, 2, 26, ...
const std::vector<int> kLevel1Road = {25, 2};

TEST_F(GameTest, TheNewestFootprintPulsesAfterThreeQuietSecondsUntilTheTrailMoves) {
  launch();
  PlayArea1* board = openBoard(1);
  frames(170);
  EXPECT_FALSE(pulsing(*board));
  frames(15);
  ASSERT_TRUE(pulsing(*board)) << "the first footprint, before any step";
  EXPECT_EQ(board->newestPulse->position(), board->guideSteps[1]->position());

  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(kLevel1Road);
  finger.up();
  EXPECT_FALSE(pulsing(*board)) << "a laid footprint stops it";
  const engine::Vec2 newest = board->trailSteps[board->trail().newestStep()]->position();
  frames(170);
  EXPECT_FALSE(pulsing(*board));
  frames(15);
  ASSERT_TRUE(pulsing(*board));
  EXPECT_EQ(board->newestPulse->position(), newest);
  EXPECT_EQ(board->newestPulse->rotation(),
            board->trailSteps[board->trail().newestStep()]->rotation());

  // Going back takes the newest away and stops the pulse.
  finger.down(newest);
  EXPECT_FALSE(pulsing(*board));
}

TEST_F(GameTest, ASecondOfMovesThatLayNothingStartsThePulse) {
  launch();
  PlayArea1* board = openBoard(1);
  // On the grass beside the Start: moves, nothing laid.
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position() + engine::Vec2{300, 0});
  for (int i = 0; i < 50; ++i) {
    finger.moveHere();
    frames(1);
  }
  EXPECT_FALSE(pulsing(*board));
  for (int i = 0; i < 15; ++i) {
    finger.moveHere();
    frames(1);
  }
  EXPECT_TRUE(pulsing(*board)) << "long before three quiet seconds";
  finger.up();
}

TEST_F(GameTest, RestingOnTheNewestFootprintIsNoStepAndThePulseStillComes) {
  launch();
  PlayArea1* board = openBoard(1);
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(kLevel1Road);
  // Each move takes the newest back and lays it again: the trail stands where it stood.
  for (int i = 0; i < 65; ++i) {
    finger.moveHere();
    frames(1);
  }
  EXPECT_TRUE(pulsing(*board));
}

TEST_F(GameTest, ThePulseShowsWithoutChangingWhatAFingerCanTouch) {
  launch();
  PlayArea1* board = openBoard(3);
  const std::vector<int> road = shortestTrail(3, kStepCounts[2]);
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong({road[1], road[2]});
  finger.up();
  const engine::Sprite* newest = board->trailSteps[board->trail().newestStep()];
  const engine::Rect box = newest->boundingBox();
  wait(3.1);
  ASSERT_TRUE(pulsing(*board));
  int brightest = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1);
    brightest = std::max<int>(brightest, board->newestPulse->color().r);
    EXPECT_EQ(newest->boundingBox().origin, box.origin);
    EXPECT_EQ(newest->boundingBox().size, box.size);
    EXPECT_EQ(newest->color(), (engine::Color3{0, 0, 0}));
  }
  EXPECT_GT(brightest, 60) << "a dark footprint brightens as it pulses";
  EXPECT_EQ(board->newestPulse->localZOrder(), 11) << "over the trail, under the settings";
}

TEST_F(GameTest, ACompletedLevelNeverPulses) {
  launch();
  PlayArea1* board = openBoard(1);
  Finger finger(*this, *board, 12);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(shortestTrail(1, kStepCounts[0]));
  ASSERT_TRUE(board->levelComplete);
  wait(2.9);
  EXPECT_FALSE(pulsing(*board));
  EXPECT_FALSE(board->isScheduled("hint"));
}

}  // namespace
}  // namespace game_test

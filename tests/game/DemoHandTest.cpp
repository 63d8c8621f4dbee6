// The wordless demonstration: on a board nobody has touched for 4 s a hand draws the first
// steps from the Start and lifts away; the first touch ends it and lays its footprint as ever.
#include "DemoHand.h"
#include "LevelDef.h"
#include "TracingHelpers.h"

namespace game_test {
namespace {

// Frames until the hand shows, at most `limit`; -1 when it never does.
int framesUntilTheHand(GameTest& test, const PlayBoard& board, int limit) {
  for (int f = 1; f <= limit; ++f) {
    test.frames(1);
    if (board.demoHand->isPlaying()) return f;
  }
  return -1;
}

// Only the see-through first footprint is laid.
bool trailUntouched(const PlayBoard& board) {
  if (board.trail().newestStep() != 1) return false;
  for (int i = 2; i <= PlayBoard::kStepSlots; ++i) {
    if (board.trailSteps[i]) return false;
  }
  return true;
}

class DemoOnLevel : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(DemoOnLevel, AfterFourUntouchedSecondsTheHandDrawsTheFirstStepsFromTheStartAndLifts) {
  const int level = GetParam();
  launch();
  PlayBoard* board = openBoard(level);
  const int shown = framesUntilTheHand(*this, *board, 400);
  // The board came a frame before; 4 s are 240 frames.
  EXPECT_GE(shown, 239) << "not before 4 s";
  EXPECT_LE(shown, 242);
  DemoHand& demo = *board->demoHand;
  EXPECT_EQ(demo.hand()->position(), board->guideSteps[1]->position()) << "from the Start";

  const std::vector<int> road = shortestTrail(level, levelDef(level)->goalSlot);
  const auto& prints = demo.prints();
  ASSERT_EQ(prints.size(), 4u);
  // Each print appears where the hand stands, on the road's next guide point, in order.
  std::size_t laid = 0;
  float biggest = 0;
  int lastOpacity = 255;
  bool faded = false;
  for (int f = 0; f < 300 && demo.isPlaying(); ++f) {
    frames(1);
    if (laid < prints.size() && prints[laid]->isVisible()) {
      const engine::Sprite* guide = board->guideSteps[road[laid + 1]];
      EXPECT_EQ(prints[laid]->position(), guide->position()) << "print " << laid;
      EXPECT_EQ(prints[laid]->rotation(), guide->rotation()) << "print " << laid;
      EXPECT_LT(demo.hand()->position().distance(guide->position()), 0.01f) << "the hand lays it";
      EXPECT_LT(prints[laid]->opacity(), 255) << "faint";
      for (std::size_t later = laid + 1; later < prints.size(); ++later)
        EXPECT_FALSE(prints[later]->isVisible()) << "one after another";
      ++laid;
    }
    if (laid == prints.size() && demo.hand()->isVisible()) {
      biggest = std::max(biggest, demo.hand()->scaleX());
      faded = faded || demo.hand()->opacity() < lastOpacity;
      lastOpacity = demo.hand()->opacity();
    }
    EXPECT_TRUE(trailUntouched(*board)) << "a demonstration lays no footprint";
  }
  EXPECT_EQ(laid, prints.size());
  EXPECT_FALSE(demo.isPlaying()) << "it ends";
  EXPECT_GT(biggest, 1.2f) << "the hand lifts away: it grows";
  EXPECT_TRUE(faded) << "and fades";
  EXPECT_GT(framesUntilTheHand(*this, *board, 300), 200) << "again after a rest, still untouched";
}

INSTANTIATE_TEST_SUITE_P(Levels, DemoOnLevel, ::testing::Values(1, 4, 8));

TEST_F(GameTest, TheFirstTouchEndsTheHandAndStillLaysItsFootprint) {
  launch();
  PlayBoard* board = openBoard(1);
  ASSERT_GT(framesUntilTheHand(*this, *board, 400), 0);
  // While the hand stands over the road's second point, the finger starts under it.
  const std::vector<int> road = shortestTrail(1, levelDef(1)->goalSlot);
  for (int f = 0; f < 120 && !board->demoHand->prints()[0]->isVisible(); ++f) frames(1);
  ASSERT_TRUE(board->demoHand->prints()[0]->isVisible());
  Finger finger(*this, *board);
  // Neither the hand nor its prints listen for touches, so none can be kept from the board.
  EXPECT_TRUE(board->demoHand->touchListeners().empty());
  for (const auto& child : board->demoHand->children())
    EXPECT_TRUE(child->touchListeners().empty());
  finger.down(board->guideSteps[1]->position());
  EXPECT_FALSE(board->demoHand->isPlaying()) << "gone at the touch";
  for (const engine::Sprite* print : board->demoHand->prints()) EXPECT_FALSE(print->isVisible());
  finger.dragAlong({road[1]});
  EXPECT_EQ(board->trail().newestStep(), 2) << "the touch went to the board";
  EXPECT_EQ(board->trailSteps[2]->position(), board->guideSteps[road[1]]->position());
  finger.up();
  EXPECT_EQ(framesUntilTheHand(*this, *board, 600), -1) << "a touched board is shown no more";
  EXPECT_FALSE(board->demoHand->isScheduled("demo"));
}

TEST_F(GameTest, ATouchBeforeFourSecondsMeansNoHandAtAll) {
  launch();
  PlayBoard* board = openBoard(1);
  frames(120);
  tap(toView(*board->guideSteps[1]));
  EXPECT_EQ(framesUntilTheHand(*this, *board, 600), -1);
}

TEST_F(GameTest, ACompletedLevelShowsNoHand) {
  launch();
  PlayBoard* board = openBoard(1);
  Finger finger(*this, *board, 12);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(shortestTrail(1, levelDef(1)->goalSlot));
  ASSERT_TRUE(board->levelComplete);
  finger.up();
  EXPECT_FALSE(board->demoHand->isScheduled("demo"));
  EXPECT_EQ(framesUntilTheHand(*this, *board, 280), -1);
}

}  // namespace
}  // namespace game_test

// Where to go on: when the trail waits, its newest footprint shines warm orange over a glowing ring
// and the next steps of the road light up ahead of it, until the trail changes or the level
// ends. Nothing a finger can touch changes with it.
#include <algorithm>

#include "LevelDef.h"
#include "TracingHelpers.h"
#include "TrailHint.h"
#include "engine/RenderPicture.h"

namespace game_test {
namespace {

bool pulsing(const PlayBoard& board) {
  const TrailHint* hint = board.trailHint;
  return hint && hint->isShowing() && hint->shine()->numberOfRunningActions() == 1 &&
         hint->glow()->isVisible() && hint->glow()->numberOfRunningActions() == 1;
}

int luma(engine::Color3 c) {
  return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}
int warmth(engine::Color3 c) {
  return c.r - c.b;
}
int spread(engine::Color3 c) {
  return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

// Level 1 from the Start marker runs straight down: slots 1, 25, 2, 26, ...
const std::vector<int> kLevel1Road = {25, 2};

TEST_F(GameTest, TheNewestFootprintPulsesAfterThreeQuietSecondsUntilTheTrailMoves) {
  launch();
  PlayBoard* board = openBoard(1);
  frames(170);
  EXPECT_FALSE(pulsing(*board));
  frames(15);
  ASSERT_TRUE(pulsing(*board)) << "the first footprint, before any step";
  EXPECT_EQ(board->trailHint->shine()->position(), board->guideSteps[1]->position());
  EXPECT_EQ(board->trailHint->glow()->position(), board->guideSteps[1]->position());

  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(kLevel1Road);
  finger.up();
  EXPECT_FALSE(pulsing(*board)) << "a laid footprint stops it";
  for (const engine::Sprite* print : board->trailHint->aheadPrints())
    EXPECT_FALSE(print->isVisible()) << "the way ahead goes with it";
  const engine::Vec2 newest = board->trailSteps[board->trail().newestStep()]->position();
  frames(170);
  EXPECT_FALSE(pulsing(*board));
  frames(15);
  ASSERT_TRUE(pulsing(*board));
  EXPECT_EQ(board->trailHint->shine()->position(), newest);
  EXPECT_EQ(board->trailHint->shine()->rotation(),
            board->trailSteps[board->trail().newestStep()]->rotation());

  // Going back takes the newest away and stops the pulse.
  finger.down(newest);
  EXPECT_FALSE(pulsing(*board));
}

TEST_F(GameTest, ASecondOfMovesThatLayNothingStartsThePulse) {
  launch();
  PlayBoard* board = openBoard(1);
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
  PlayBoard* board = openBoard(1);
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

// Lays the first `steps` footprints of the shortest road and waits for the hint.
class HintTest : public GameTest {
 public:
  PlayBoard* stuckAfter(int level, int steps) {
    launch();
    PlayBoard* board = openBoard(level);
    road_ = shortestTrail(level, levelDef(level)->goalSlot);
    Finger finger(*this, *board);
    finger.down(board->guideSteps[1]->position());
    finger.dragAlong(std::vector<int>(road_.begin() + 1, road_.begin() + 1 + steps));
    finger.up();
    for (int i = 0; i < 200 && !pulsing(*board); ++i) frames(1);
    return board;
  }
  std::vector<int> road_;
};

// The square of `size` units around `centre` of the board as drawn, with or without the hint.
engine::PixelImage drawAround(PlayBoard& board, bool withHint) {
  auto picture = engine::RenderPicture::create(1024, 768);
  picture->begin();
  board.trailHint->setVisible(withHint);
  picture->drawNode(board);
  board.trailHint->setVisible(true);
  picture->end();
  return picture->pixels();
}

struct Patch {
  double luma = 0;
  double warmth = 0;
  double change = 0;
};

// Mean brightness and warmth of `with` in the 48-unit box (a footprint's tap box) around the
// newest footprint, and the mean change of a channel from `without`.
Patch patchAround(const engine::PixelImage& with, const engine::PixelImage& without,
                  engine::Vec2 world) {
  Patch p;
  int n = 0;
  const int cx = static_cast<int>(world.x);
  const int cy = with.height - static_cast<int>(world.y);
  for (int y = cy - 24; y < cy + 24; ++y) {
    for (int x = cx - 24; x < cx + 24; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * with.width + x) * 4;
      const engine::Color3 c{with.rgba[at], with.rgba[at + 1], with.rgba[at + 2]};
      p.luma += luma(c);
      p.warmth += warmth(c);
      for (int k = 0; k < 3; ++k) p.change += std::abs(with.rgba[at + k] - without.rgba[at + k]);
      ++n;
    }
  }
  p.luma /= n;
  p.warmth /= n;
  p.change /= 3.0 * n;
  return p;
}

class HintLook : public HintTest, public ::testing::WithParamInterface<int> {};

TEST_P(HintLook, ShinesWarmerThanTheFootprintNeverGreyAndClearlyOnItsRoad) {
  const int level = GetParam();
  PlayBoard* board = stuckAfter(level, 2);
  ASSERT_TRUE(pulsing(*board));
  const engine::Sprite* newest = board->trailSteps[board->trail().newestStep()];
  const engine::Color3 print = newest->color();
  const engine::Rect box = newest->boundingBox();
  const engine::Vec2 world = board->convertToWorldSpace(newest->position());
  const Patch plain = patchAround(drawAround(*board, false), drawAround(*board, false), world);
  double leastChange = 255;
  // A whole breath and more: the shine never fades to grey on the way.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    const engine::Color3 shine = board->trailHint->shine()->color();
    EXPECT_GE(spread(shine), 150) << "a colour, not grey";
    EXPECT_GE(warmth(shine), warmth(print) + 150);
    EXPECT_GE(luma(shine), 150) << "bright on its own";
    for (const engine::Sprite* ahead : board->trailHint->aheadPrints())
      EXPECT_GE(spread(ahead->color()), 150) << "the prints ahead too";
    EXPECT_EQ(newest->boundingBox().origin, box.origin) << "nothing a finger touches moves";
    EXPECT_EQ(newest->boundingBox().size, box.size);
    EXPECT_EQ(newest->color(), print);
    if (i % 15 == 0) {
      const Patch lit = patchAround(drawAround(*board, true), drawAround(*board, false), world);
      EXPECT_GE(lit.warmth, plain.warmth + 60) << "warmer where the trail stands";
      leastChange = std::min(leastChange, lit.change);
      EXPECT_GE(lit.luma, plain.luma + 15) << "brighter where the trail stands";
    }
  }
  EXPECT_GE(leastChange, 40) << "plain to see at every moment";
  EXPECT_EQ(board->trailHint->localZOrder(), 11) << "over the trail, under the settings";
}

// White prints on the dark roads of levels 1 and 6, black prints on the sand of level 3 and the
// snow of level 9.
INSTANTIATE_TEST_SUITE_P(DarkAndLightRoads, HintLook, ::testing::Values(1, 3, 6, 9));

class WayAheadOnBoard : public HintTest, public ::testing::WithParamInterface<int> {};

TEST_P(WayAheadOnBoard, FaintStepsAheadStandOnTheNextGuidePointsOfTheRoadInOrder) {
  const int level = GetParam();
  PlayBoard* board = stuckAfter(level, 3);
  ASSERT_TRUE(pulsing(*board));
  const int goal = levelDef(level)->goalSlot;
  const float reach = levelDef(level)->stepReach;
  // The road ahead from the newest footprint, taken from the level's own shortest trail.
  const std::vector<int> expected(road_.begin() + 4, road_.begin() + 7);
  const auto& prints = board->trailHint->aheadPrints();
  ASSERT_EQ(prints.size(), 3u);
  engine::Vec2 before = board->trailSteps[board->trail().newestStep()]->position();
  int stepsLeft = static_cast<int>(road_.size()) - 4;
  for (std::size_t i = 0; i < prints.size(); ++i) {
    const engine::Sprite* guide = board->guideSteps[expected[i]];
    ASSERT_TRUE(prints[i]->isVisible());
    EXPECT_EQ(prints[i]->position(), guide->position()) << "step " << i;
    EXPECT_EQ(prints[i]->rotation(), guide->rotation()) << "turned like its guide point";
    EXPECT_LT(before.distance(prints[i]->position()), reach) << "a step from the one before";
    EXPECT_TRUE(board->trail().isFree(prints[i]->position())) << "a free point";
    // Every step brings the goal a step nearer.
    const int left = static_cast<int>(shortestTrail(level, goal, expected[i]).size()) - 1;
    EXPECT_EQ(left, stepsLeft - 1 - static_cast<int>(i));
    before = prints[i]->position();
  }
  // They light up one after another, the nearest first.
  std::vector<int> firstLit(prints.size(), -1);
  for (int f = 0; f < 90; ++f) {
    frames(1);
    for (std::size_t i = 0; i < prints.size(); ++i) {
      if (firstLit[i] < 0 && prints[i]->opacity() > 120) firstLit[i] = f;
    }
  }
  EXPECT_GE(firstLit[0], 0);
  EXPECT_GT(firstLit[1], firstLit[0]);
  EXPECT_GT(firstLit[2], firstLit[1]);
}

INSTANTIATE_TEST_SUITE_P(Levels, WayAheadOnBoard, ::testing::Values(1, 3, 7, 10));

TEST_F(GameTest, ACompletedLevelNeverPulses) {
  launch();
  PlayBoard* board = openBoard(1);
  Finger finger(*this, *board, 12);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(shortestTrail(1, levelDef(1)->goalSlot));
  ASSERT_TRUE(board->levelComplete);
  wait(2.9);
  EXPECT_FALSE(pulsing(*board));
  EXPECT_FALSE(board->isScheduled("hint"));
  // Even when asked, a hint for a finished level stays away.
  board->trailHint->show(board->guideSteps[2]->position(), 0, {});
  EXPECT_FALSE(board->trailHint->isShowing());
}

}  // namespace
}  // namespace game_test

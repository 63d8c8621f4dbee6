// The board mirrors its trail: footprint sprites where the trail laid them and none elsewhere,
// effects and sounds for new footprints, the goal sequence and the rating. The rules themselves
// are tested on the trail alone (TrailTest).
#include "Globals.h"
#include "LevelCompletePopup.h"
#include "LevelDef.h"
#include "TracingHelpers.h"
#include "engine/Particles.h"

namespace game_test {
namespace {

int effects(const PlayBoard& board, int z) {
  int n = 0;
  for (const auto& child : board.children()) {
    if (dynamic_cast<engine::ParticleEmitter*>(child.get()) && child->localZOrder() == z) ++n;
  }
  return n;
}

LevelCompletePopup* popupOf(const PlayBoard& board) {
  for (const auto& child : board.children()) {
    if (auto* popup = dynamic_cast<LevelCompletePopup*>(child.get())) return popup;
  }
  return nullptr;
}

// Every trail footprint has a sprite on its guide point, turned like it, and no other trail
// sprite is on the board.
void expectMirrors(const PlayBoard& board) {
  const Trail& trail = board.trail();
  for (int step = 1; step < PlayBoard::kArraySlots; ++step) {
    const engine::Sprite* footprint = board.trailSteps[step];
    if (step > trail.newestStep()) {
      EXPECT_EQ(footprint, nullptr) << step;
      continue;
    }
    ASSERT_NE(footprint, nullptr) << step;
    const int guide = trail.guideOfStep(step);
    EXPECT_EQ(footprint->position(), trail.guidePosition(guide)) << step;
    EXPECT_EQ(footprint->rotation(), static_cast<float>(trail.guideAngle(guide))) << step;
    EXPECT_EQ(footprint->parent(), &board) << step;
  }
  int shown = 0;
  for (const auto& child : board.children()) {
    auto* sprite = dynamic_cast<const engine::Sprite*>(child.get());
    shown += sprite && child->localZOrder() == 10;
  }
  EXPECT_EQ(shown, trail.newestStep()) << "trail sprites on the board";
}

TEST_F(GameTest, TheFirstFootprintIsASeeThroughSpriteOnGuideOne) {
  launch();
  PlayBoard* board = openBoard(1);
  const engine::Vec2 one = board->guideSteps[1]->position();
  Finger finger(*this, *board);
  finger.down(one);
  for (int i = 0; i < 5; ++i) finger.moveHere();
  finger.dragAlong({25, 2, 26});
  finger.up();
  finger.down(one);
  finger.moveHere();
  finger.up();
  EXPECT_EQ(board->trail().newestStep(), 4) << "touching the first footprint takes nothing back";
  EXPECT_EQ(board->trailSteps[1]->position(), one);
  EXPECT_EQ(board->trailSteps[1]->opacity(), 0);
  EXPECT_TRUE(board->trailSteps[1]->isVisible());
  expectMirrors(*board);
}

// Level 1 from the Start marker runs straight down: slots 1, 25, 2, 26, 27, 28, 3, ...
const std::vector<int> kLevel1Road = {25, 2, 26, 27, 28};

TEST_F(GameTest, ATouchOnTheThirdFootprintRemovesItsSpriteAndThoseAfterIt) {
  launch();
  PlayBoard* board = openBoard(1);
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(kLevel1Road);
  finger.up();
  ASSERT_EQ(board->trail().newestStep(), 6);
  expectMirrors(*board);
  const engine::Vec2 third = board->trailSteps[3]->position();
  ASSERT_EQ(third, board->guideSteps[2]->position());
  finger.down(third);
  EXPECT_EQ(board->trail().newestStep(), 2);
  expectMirrors(*board);
  finger.moveHere();
  EXPECT_EQ(board->trail().newestStep(), 3) << "the footprint is laid again on the next move";
  EXPECT_EQ(board->trailSteps[3]->position(), third);
  expectMirrors(*board);
}

TEST_F(GameTest, FootprintsTwoToFiveMakeEffectsAndEverySecondASound) {
  launch();
  PlayBoard* board = openBoard(1);
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  clearTrace();
  finger.dragAlong({25, 2, 26, 27});
  ASSERT_EQ(board->trail().newestStep(), 5);
  EXPECT_EQ(effects(*board, 1), 4);
  EXPECT_EQ(count("effect play FootStep.mp3"), 2) << "for trail slots 3 and 5";
  for (const auto& child : board->children()) {
    if (dynamic_cast<engine::ParticleEmitter*>(child.get())) {
      const engine::Vec2 p = child->position();
      EXPECT_TRUE(p == board->guideSteps[25]->position() || p == board->guideSteps[2]->position() ||
                  p == board->guideSteps[26]->position() || p == board->guideSteps[27]->position());
    }
  }
  // Resting on the newest footprint takes it back and lays it again on every move: silently.
  clearTrace();
  for (int i = 0; i < 10; ++i) {
    finger.moveHere();
    frames(1);
  }
  EXPECT_EQ(board->trail().newestStep(), 5);
  expectMirrors(*board);
  EXPECT_EQ(effects(*board, 1), 4);
  EXPECT_EQ(count("effect play FootStep.mp3"), 0);
  EXPECT_EQ(count("log currentStep 5"), 10);
}

TEST_F(GameTest, OneSparseMoveRoundABendShowsEveryFootprintItLaysWithItsEffect) {
  launch();
  PlayBoard* board = openBoard(1);
  // Level 1's road: down from guide 1 to the branch at guide 2, then east along y 554. The
  // straight line from guide 1 to guide 58 cuts the bend and first meets guide 57's box.
  const std::vector<int> road = {1, 25, 2, 56, 57, 58};
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  clearTrace();
  move(toView(*board, board->guideSteps[58]->position()));
  EXPECT_EQ(laidGuides(board->trail()), road);
  expectMirrors(*board);
  EXPECT_EQ(effects(*board, 1), 5) << "one foot effect a new footprint";
  EXPECT_EQ(count("effect play FootStep.mp3"), 2) << "for trail slots 3 and 5";
  for (int step = 2; step <= 6; ++step)
    EXPECT_GE(count("log currentStep " + std::to_string(step)), 1);
}

constexpr int kShortLevel = 5;

// The shortest way of `level` from the first footprint to the goal.
std::vector<engine::Vec2> wayToGoal(const PlayBoard& board, int level) {
  return pointsOf(board.trail(), shortestTrail(level, levelDef(level)->goalSlot));
}

// Traces the way to the goal in moves without frames between them, so the goal comes at the
// tick the board stands at.
void traceToGoal(GameTest& test, PlayBoard& board, int level) {
  ViewFinger finger(test, board);
  finger.down(board.guideSteps[1]->position());
  finger.dragThrough(wayToGoal(board, level), 4, [&] { return board.levelComplete; });
  finger.up();
}

TEST_F(GameTest, ReachingTheGoalRunsTheGoalSequence) {
  launch();
  PlayBoard* board = openBoard(kShortLevel);
  std::vector<engine::Vec2> way = wayToGoal(*board, kShortLevel);
  const engine::Vec2 goal = way.back();
  way.pop_back();
  ViewFinger finger(*this, *board);
  finger.down(way.front());
  finger.dragThrough(way, 4, [] { return false; });
  finger.up();
  ASSERT_FALSE(board->levelComplete);
  const int newest = board->trail().newestStep();
  const int footEffects = effects(*board, 1);
  clearTrace();
  finger.down(goal);
  move(toView(*board, goal));
  const double goalTime = engine::Stage::instance().time();
  EXPECT_TRUE(board->levelComplete);
  EXPECT_TRUE(board->trail().reachedGoal());
  EXPECT_EQ(board->trail().newestStep(), newest + 1) << "the goal's footprint in the next slot";
  EXPECT_EQ(board->trailSteps[newest + 1]->position(), goal);
  expectMirrors(*board);
  EXPECT_EQ(events(), (std::vector<std::string>{"effect play medalFlyToLock.mp3"}));
  EXPECT_FALSE(board->isScheduled("tick"));
  EXPECT_EQ(effects(*board, 1), footEffects) << "no foot effect for the goal";
  ASSERT_EQ(effects(*board, 5), 1);
  for (const auto& child : board->children()) {
    if (dynamic_cast<engine::ParticleEmitter*>(child.get()) && child->localZOrder() == 5) {
      EXPECT_EQ(child->position(), (engine::Vec2{512, 768}));
    }
  }
  frames(47);
  EXPECT_TRUE(board->isScheduled("markLevelComplete"));
  frames(1);
  EXPECT_FALSE(board->isScheduled("markLevelComplete")) << "ran 0.8 s after the goal";
  EXPECT_TRUE(board->levelComplete);
  // Touches change nothing any more, not even over the laid footprints.
  const std::vector<engine::Vec2> back = {goal, way[way.size() / 2]};
  finger.up();
  finger.down(back.front());
  finger.dragThrough(back, 4, [] { return false; });
  finger.up();
  EXPECT_EQ(board->trail().newestStep(), newest + 1);
  expectMirrors(*board);
  EXPECT_EQ(popupOf(*board), nullptr);

  while (engine::Stage::instance().time() < goalTime + 3.0 - 1.5 / 60) frames(1);
  EXPECT_EQ(popupOf(*board), nullptr) << "not before 3 s";
  frames(1);
  LevelCompletePopup* popup = popupOf(*board);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->position().y, 9);
  EXPECT_EQ(popup->localZOrder(), 50);
  EXPECT_NEAR(lastTime("effect play successstar.mp3") - goalTime, 3.0, 1e-3);
  EXPECT_EQ(screen<PlayBoard>(), board) << "the popup lies over the board";
}

struct RatingCase {
  int ticks;
  int starsBefore;
  int stars;
};

void PrintTo(const RatingCase& c, std::ostream* os) {
  *os << "tick" << c.ticks;
}

class RatingTest : public GameTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(RatingTest, StarsFollowTheTicksAtTheGoal) {
  const RatingCase c = GetParam();
  launch();
  earnedStars = c.starsBefore;
  PlayBoard* board = openBoard(kShortLevel);
  while (board->playTicks < c.ticks) frames(1);
  ASSERT_EQ(board->playTicks, c.ticks);
  traceToGoal(*this, *board, kShortLevel);
  ASSERT_TRUE(board->levelComplete);
  EXPECT_EQ(earnedStars, c.stars);
  frames(120);
  EXPECT_EQ(board->playTicks, c.ticks) << "the tick stops at the goal";
  EXPECT_EQ(earnedStars, c.stars);
}

INSTANTIATE_TEST_SUITE_P(Ticks, RatingTest,
                         ::testing::Values(RatingCase{1, 2, 2}, RatingCase{2, 0, 3},
                                           RatingCase{300, 0, 3}, RatingCase{301, 0, 2},
                                           RatingCase{500, 0, 2}, RatingCase{501, 0, 1},
                                           RatingCase{900, 0, 1}));

TEST_F(GameTest, TheRatingTickCountsTenASecondOfSteppedTime) {
  launch();
  PlayBoard* board = openBoard(1);
  frames(1799);
  EXPECT_EQ(board->playTicks, 300);
}

}  // namespace
}  // namespace game_test

// The tracing rules on the real board: reach, occupancy, the scan order, rewinds, effects and
// sounds, the goal and the rating. Cases that need exact distances move guide sprites of the
// built board to constructed points (isolate / startAt); the rest trace the real level tables.
#include "Globals.h"
#include "LevelTables.h"
#include "Pop_menu.h"
#include "TracingHelpers.h"
#include "engine/Particles.h"

namespace game_test {
namespace {

constexpr engine::Vec2 kTrailParking{654654.0f, 564564.0f};
constexpr engine::Vec2 kRewindParking{5564564.0f, 654564.0f};
constexpr engine::Vec2 kStart{200, 300};

int effects(const PlayArea1& board, int z) {
  int n = 0;
  for (const auto& child : board.children()) {
    if (dynamic_cast<engine::ParticleEmitter*>(child.get()) && child->localZOrder() == z) ++n;
  }
  return n;
}

Pop_menu* popupOf(const PlayArea1& board) {
  for (const auto& child : board.children()) {
    if (auto* popup = dynamic_cast<Pop_menu*>(child.get())) return popup;
  }
  return nullptr;
}

struct ReachCase {
  int level;
  engine::Vec2 offset;
  bool lays;
};

void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << "level" << c.level << "_by_" << c.offset.x << "_" << c.offset.y;
}

class ReachTest : public GameTest, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(ReachTest, LaysOnlyCloserThanTheReach) {
  const ReachCase c = GetParam();
  launch();
  PlayArea1* board = openBoard(c.level);
  isolate(*board, {1, 20});
  startAt(*board, kStart);
  const engine::Vec2 target = kStart + c.offset;
  board->guideSteps[20]->setPosition(target);
  Finger finger(*this, *board);
  finger.down(target);
  finger.moveHere();
  if (c.lays) {
    EXPECT_EQ(board->currentStep, 3);
    EXPECT_EQ(board->trailSteps[2]->position(), target);
  } else {
    EXPECT_EQ(board->currentStep, 2);
    EXPECT_EQ(board->trailSteps[2]->position(), kTrailParking);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Distances, ReachTest,
    ::testing::Values(ReachCase{1, {49.9f, 0}, true}, ReachCase{1, {30, 40}, false},  // 50
                      ReachCase{1, {0, -49.9f}, true}, ReachCase{1, {55, 0}, false},
                      ReachCase{3, {59.9f, 0}, true}, ReachCase{3, {36, 48}, false},  // 60
                      ReachCase{10, {59.9f, 0}, true}, ReachCase{6, {59.9f, 0}, false}));

class OccupancyTest : public GameTest, public ::testing::WithParamInterface<float> {};

TEST_P(OccupancyTest, AGuidePointWithAFootprintCloserThanTenIsTaken) {
  const float offset = GetParam();
  launch();
  PlayArea1* board = openBoard(1);
  isolate(*board, {1, 20, 21});
  startAt(*board, kStart);
  const engine::Vec2 first = kStart + engine::Vec2{30, 0};
  const engine::Vec2 second = first + engine::Vec2{offset, 0};
  board->guideSteps[20]->setPosition(first);
  board->guideSteps[21]->setPosition(second);
  Finger finger(*this, *board);
  finger.down(first);
  finger.moveHere();
  ASSERT_EQ(board->currentStep, 3);
  ASSERT_EQ(board->trailSteps[2]->position(), first);
  // Over guide 21's box but beyond the laid footprint's, so nothing is taken back.
  finger.dragTo(second + engine::Vec2{20, 0});
  if (offset < 10) {
    EXPECT_EQ(board->currentStep, 3);
  } else {
    EXPECT_EQ(board->currentStep, 4);
    EXPECT_EQ(board->trailSteps[3]->position(), second);
  }
}

INSTANTIATE_TEST_SUITE_P(Radius, OccupancyTest, ::testing::Values(9.9f, 10.0f));

TEST_F(GameTest, TheLowestFreeSlotWithinReachWins) {
  launch();
  PlayArea1* board = openBoard(1);
  isolate(*board, {1, 5, 30, 40});
  startAt(*board, kStart);
  const engine::Vec2 finger{240, 300};
  board->guideSteps[5]->setPosition({262, 300});   // under the finger, 62 away: out of reach
  board->guideSteps[30]->setPosition({220, 300});  // under the finger, 20 away
  board->guideSteps[40]->setPosition(finger);      // right under the finger, 40 away
  Finger f(*this, *board);
  f.down(finger);
  f.moveHere();
  EXPECT_EQ(board->currentStep, 3);
  EXPECT_EQ(board->trailSteps[2]->position(), (engine::Vec2{220, 300}));
}

TEST_F(GameTest, GuidePointOneNeverTakesAFootprintAndTheFirstIsNeverTakenBack) {
  launch();
  PlayArea1* board = openBoard(1);
  const engine::Vec2 one = board->guideSteps[1]->position();
  Finger finger(*this, *board);
  finger.down(one);
  for (int i = 0; i < 5; ++i) finger.moveHere();
  EXPECT_EQ(board->currentStep, 2);
  finger.dragAlong({25, 2, 26});
  finger.up();
  ASSERT_EQ(board->currentStep, 5);
  finger.down(one);
  finger.moveHere();
  finger.up();
  EXPECT_EQ(board->currentStep, 5) << "touching the first footprint takes nothing back";
  EXPECT_EQ(board->trailSteps[1]->position(), one);
  EXPECT_EQ(board->trailSteps[1]->opacity(), 0);
}

TEST_F(GameTest, TwoSlotsOnOnePointNeverCarryTwoFootprints) {
  launch();
  PlayArea1* board = openBoard(1);
  const engine::Vec2 shared{521.98f, 593.66f};
  ASSERT_EQ(board->guideSteps[10]->position(), shared);
  ASSERT_EQ(board->guideSteps[11]->position(), shared);
  const std::vector<int> path = shortestTrail(1, 10);
  ASSERT_FALSE(path.empty());
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(path);
  for (int i = 0; i < 10; ++i) {
    finger.moveHere();
    frames(1);
  }
  int onShared = 0;
  for (int j = 1; j < board->currentStep; ++j)
    onShared += board->trailSteps[j]->position() == shared;
  EXPECT_EQ(onShared, 1);
  EXPECT_EQ(board->trailSteps[board->currentStep - 1]->position(), shared);
  EXPECT_FALSE(board->isAnyImageOnPointAlready(shared));
}

// Level 1 from the Start marker runs straight down: slots 1, 25, 2, 26, 27, 28, 3, ...
const std::vector<int> kLevel1Road = {25, 2, 26, 27, 28};

TEST_F(GameTest, ATouchOnTheThirdFootprintTakesItBackWithEverythingAfterIt) {
  launch();
  PlayArea1* board = openBoard(1);
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  finger.dragAlong(kLevel1Road);
  finger.up();
  ASSERT_EQ(board->currentStep, 7);
  const engine::Vec2 third = board->trailSteps[3]->position();
  ASSERT_EQ(third, board->guideSteps[2]->position());
  finger.down(third);
  EXPECT_EQ(board->currentStep, 3);
  for (int j = 3; j <= 6; ++j) EXPECT_EQ(board->trailSteps[j]->position(), kRewindParking) << j;
  EXPECT_EQ(board->trailSteps[2]->position(), board->guideSteps[25]->position());
  finger.moveHere();
  EXPECT_EQ(board->currentStep, 4) << "the footprint is laid again on the next move";
  EXPECT_EQ(board->trailSteps[3]->position(), third);
}

TEST_F(GameTest, FootprintsTwoToFiveMakeEffectsAndEverySecondASound) {
  launch();
  PlayArea1* board = openBoard(1);
  Finger finger(*this, *board);
  finger.down(board->guideSteps[1]->position());
  clearTrace();
  finger.dragAlong({25, 2, 26, 27});
  ASSERT_EQ(board->currentStep, 6);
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
  EXPECT_EQ(board->currentStep, 6);
  EXPECT_EQ(effects(*board, 1), 4);
  EXPECT_EQ(count("effect play FootStep.mp3"), 0);
  EXPECT_EQ(count("log currentStep 5"), 10);
}

// The goal slot placed next to the start so that one move reaches it at a chosen tick.
PlayArea1* boardWithGoalAtHand(GameTest& test, int level) {
  PlayArea1* board = test.openBoard(level);
  const int goal = kStepCounts[level - 1];
  isolate(*board, {1, goal});
  startAt(*board, kStart);
  board->guideSteps[goal]->setPosition(kStart + engine::Vec2{40, 0});
  return board;
}

void stepOntoGoal(GameTest& test, PlayArea1& board, int level) {
  Finger finger(test, board);
  finger.down(board.guideSteps[kStepCounts[level - 1]]->position());
  finger.moveHere();
  finger.up();
}

TEST_F(GameTest, ReachingTheGoalRunsTheGoalSequence) {
  launch();
  PlayArea1* board = boardWithGoalAtHand(*this, 1);
  clearTrace();
  stepOntoGoal(*this, *board, 1);
  const double goalTime = engine::Stage::instance().time();
  EXPECT_TRUE(board->levelComplete);
  EXPECT_EQ(board->currentStep, 2) << "the goal footprint does not advance the trail";
  EXPECT_EQ(board->trailSteps[2]->position(), (kStart + engine::Vec2{40, 0}));
  EXPECT_EQ(events(), (std::vector<std::string>{"effect play medalFlyToLock.mp3"}));
  EXPECT_FALSE(board->isScheduled("tick"));
  EXPECT_EQ(effects(*board, 1), 0) << "no foot effect for the goal";
  ASSERT_EQ(effects(*board, 5), 1);
  for (const auto& child : board->children()) {
    if (dynamic_cast<engine::ParticleEmitter*>(child.get())) {
      EXPECT_EQ(child->position(), (engine::Vec2{512, 768}));
    }
  }
  frames(47);
  EXPECT_TRUE(board->isScheduled("complite_level"));
  frames(1);
  EXPECT_FALSE(board->isScheduled("complite_level")) << "ran 0.8 s after the goal";
  EXPECT_TRUE(board->levelComplete);
  // Touches change nothing any more, not even over the laid footprints.
  board->guideSteps[25]->setPosition(kStart + engine::Vec2{0, 30});
  Finger finger(*this, *board);
  finger.down(kStart + engine::Vec2{40, 0});
  finger.dragTo(kStart + engine::Vec2{0, 30});
  finger.up();
  EXPECT_EQ(board->currentStep, 2);
  EXPECT_EQ(board->trailSteps[2]->position(), (kStart + engine::Vec2{40, 0}));
  EXPECT_EQ(popupOf(*board), nullptr);

  while (engine::Stage::instance().time() < goalTime + 3.0 - 1.5 / 60) frames(1);
  EXPECT_EQ(popupOf(*board), nullptr) << "not before 3 s";
  frames(1);
  Pop_menu* popup = popupOf(*board);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->position().y, 9);
  EXPECT_EQ(popup->localZOrder(), 50);
  EXPECT_NEAR(lastTime("effect play successstar.mp3") - goalTime, 3.0, 1e-3);
  EXPECT_EQ(screen<PlayArea1>(), board) << "the popup lies over the board";
}

TEST_F(GameTest, SlotsNumberedAboveTheGoalAreOrdinaryRoad) {
  launch();
  PlayArea1* board = openBoard(1);
  const int aboveGoal = kStepCounts[0] + 1;
  isolate(*board, {1, aboveGoal});
  startAt(*board, kStart);
  board->guideSteps[aboveGoal]->setPosition(kStart + engine::Vec2{40, 0});
  clearTrace();
  Finger finger(*this, *board);
  finger.down(board->guideSteps[aboveGoal]->position());
  finger.moveHere();
  ASSERT_EQ(board->trailSteps[2]->position(), board->guideSteps[aboveGoal]->position());
  EXPECT_FALSE(board->levelComplete);
  EXPECT_EQ(board->currentStep, 3);
  EXPECT_EQ(count("effect play medalFlyToLock.mp3"), 0);
  EXPECT_TRUE(board->isScheduled("tick"));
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
  is_star = c.starsBefore;
  PlayArea1* board = boardWithGoalAtHand(*this, 2);
  while (board->playTicks < c.ticks) frames(1);
  ASSERT_EQ(board->playTicks, c.ticks);
  stepOntoGoal(*this, *board, 2);
  EXPECT_EQ(is_star, c.stars);
  frames(120);
  EXPECT_EQ(board->playTicks, c.ticks) << "the tick stops at the goal";
  EXPECT_EQ(is_star, c.stars);
}

INSTANTIATE_TEST_SUITE_P(Ticks, RatingTest,
                         ::testing::Values(RatingCase{1, 2, 2}, RatingCase{2, 0, 3},
                                           RatingCase{300, 0, 3}, RatingCase{301, 0, 2},
                                           RatingCase{500, 0, 2}, RatingCase{501, 0, 1},
                                           RatingCase{900, 0, 1}));

TEST_F(GameTest, TheRatingTickCountsTenASecondOfSteppedTime) {
  launch();
  PlayArea1* board = openBoard(1);
  frames(1799);
  EXPECT_EQ(board->playTicks, 300);
}

TEST_F(GameTest, TheTrailNeverGrowsPastItsSlots) {
  launch();
  PlayArea1* board = openBoard(1);
  // Lay every trail slot by hand, as a table listing more points than slots could.
  isolate(*board, {1, 20});
  for (int j = 2; j <= PlayArea1::kStepSlots; ++j) {
    board->trailSteps[j]->setPosition({static_cast<float>(j * 3), 50});
  }
  board->currentStep = PlayArea1::kStepSlots + 1;
  const engine::Vec2 newest = board->trailSteps[PlayArea1::kStepSlots]->position();
  board->guideSteps[20]->setPosition(newest + engine::Vec2{0, 40});
  Finger finger(*this, *board);
  finger.down(newest + engine::Vec2{0, 40});
  finger.moveHere();
  EXPECT_EQ(board->currentStep, PlayArea1::kStepSlots + 1);
  EXPECT_EQ(board->trailSteps[PlayArea1::kStepSlots + 1], nullptr);
}

}  // namespace
}  // namespace game_test

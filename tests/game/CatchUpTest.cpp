// A finger that moves faster than the boxes, or cuts a bend: the trail follows the finger's way
// between move events and catches up one step at a time, only over points the finger came
// near. Cases build their points on the real board (isolate / startAt).
#include "LevelTables.h"
#include "TracingHelpers.h"

namespace game_test {
namespace {

constexpr engine::Vec2 kTrailParking{654654.0f, 564564.0f};
constexpr engine::Vec2 kNewest{200, 300};

std::vector<engine::Vec2> laidTrail(const PlayArea1& board) {
  std::vector<engine::Vec2> trail;
  const int last = board.levelComplete ? board.currentStep : board.currentStep - 1;
  for (int j = 2; j <= last; ++j) trail.push_back(board.trailSteps[j]->position());
  return trail;
}

// An L bend: the corner (240, 300) and the point past it (240, 340), 56.6 from the newest.
PlayArea1* boardWithBend(GameTest& test) {
  PlayArea1* board = test.openBoard(1);
  isolate(*board, {1, 20, 21});
  startAt(*board, kNewest);
  board->guideSteps[20]->setPosition({240, 300});
  board->guideSteps[21]->setPosition({240, 340});
  return board;
}

TEST_F(GameTest, OneMoveAcrossSeveralBoxesLaysEachOfThem) {
  launch();
  PlayArea1* board = openBoard(1);
  isolate(*board, {1, 20, 21, 22});
  startAt(*board, kNewest);
  for (int k = 0; k < 3; ++k) board->guideSteps[20 + k]->setPosition({230.0f + 30 * k, 300});
  Finger finger(*this, *board, 200);
  finger.down(kNewest);
  finger.dragTo({300, 300});
  EXPECT_EQ(laidTrail(*board), (std::vector<engine::Vec2>{{230, 300}, {260, 300}, {290, 300}}));
}

TEST_F(GameTest, AFingerThatCutsABendLaysTheCornerAndThenThePointPastIt) {
  launch();
  PlayArea1* board = boardWithBend(*this);
  Finger finger(*this, *board);
  finger.down(kNewest);
  // Up the near side of the road, then across into the far box: the corner's box is never
  // entered, but the finger passes within the road's half-width of it.
  finger.dragTo({200, 330});
  ASSERT_EQ(board->currentStep, 2);
  finger.dragTo({214, 330});
  ASSERT_EQ(board->currentStep, 2) << "not yet over the point past the bend";
  finger.dragTo({218, 330});
  EXPECT_EQ(laidTrail(*board), (std::vector<engine::Vec2>{{240, 300}})) << "one step a sample";
  finger.moveHere();
  EXPECT_EQ(laidTrail(*board), (std::vector<engine::Vec2>{{240, 300}, {240, 340}}));
}

TEST_F(GameTest, APointTheFingerNeverCameNearIsNotLaid) {
  launch();
  PlayArea1* board = boardWithBend(*this);
  board->guideSteps[20]->setPosition({245, 295});
  Finger finger(*this, *board);
  finger.down(kNewest);
  // Round the far side: never within 18 units of the corner's box.
  finger.dragTo({200, 380});
  finger.dragTo({240, 380});
  finger.dragTo({240, 350});
  EXPECT_EQ(board->currentStep, 2);
  EXPECT_EQ(board->trailSteps[2]->position(), kTrailParking);
}

TEST_F(GameTest, AFootprintOnASideRoadTheFingerOnlyBrushedIsTakenBack) {
  launch();
  PlayArea1* board = openBoard(1);
  isolate(*board, {1, 20, 21});
  startAt(*board, kNewest);
  const engine::Vec2 side{200, 268};
  const engine::Vec2 onward{240, 300};  // 40 from the newest, 51.2 from the side point
  board->guideSteps[20]->setPosition(side);
  board->guideSteps[21]->setPosition(onward);
  Finger finger(*this, *board);
  finger.down(kNewest);
  finger.dragTo({200, 290});
  ASSERT_EQ(laidTrail(*board), (std::vector<engine::Vec2>{side})) << "the box reaches the road";
  finger.dragTo({240, 290});
  EXPECT_EQ(laidTrail(*board), (std::vector<engine::Vec2>{onward}));
}

struct SameWayCase {
  int level;
  float slow;
  float fast;
};

void PrintTo(const SameWayCase& c, std::ostream* os) {
  *os << "level" << c.level << "_" << c.slow << "_" << c.fast;
}

class SameWayTest : public GameTest, public ::testing::WithParamInterface<SameWayCase> {};

// Through the same points, a finger five times as fast (one move where the slow one makes five
// of a sample each) leaves the same trail.
TEST_P(SameWayTest, AFastFingerLeavesTheTrailASlowOneLeaves) {
  const SameWayCase c = GetParam();
  launch();
  const std::vector<int> path = shortestTrail(c.level, kStepCounts[c.level - 1]);
  std::vector<std::vector<engine::Vec2>> trails;
  for (float stride : {c.slow, c.fast}) {
    PlayArea1* board = openBoard(c.level);
    Finger finger(*this, *board, stride);
    finger.down(board->guideSteps[1]->position());
    finger.dragAlong(path);
    finger.up();
    EXPECT_TRUE(board->levelComplete) << stride << " units a move";
    trails.push_back(laidTrail(*board));
  }
  EXPECT_EQ(trails[0], trails[1]);
}

INSTANTIATE_TEST_SUITE_P(Strides, SameWayTest,
                         ::testing::Values(SameWayCase{1, 12, 60}, SameWayCase{8, 12, 60},
                                           SameWayCase{9, 12, 60}));

}  // namespace
}  // namespace game_test

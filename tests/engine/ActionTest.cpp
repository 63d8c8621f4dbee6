#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Action.h"

namespace enginetest {
namespace {

using namespace engine;

class ActionTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    Layer* layer = nullptr;
    stage().runWithScene(sceneWithLayer(&layer));
    auto made = Node::create();
    node = made.get();
    layer->addChild(made);
  }
  Node* node = nullptr;
};

struct TimingCase {
  std::string name;
  std::function<ActionPtr()> make;
  float dt;
  int frames;
  Vec2 position;
  int running;
};

// Shrink, then hop twice in place while growing back, then rest: 5.2 s in all.
ActionPtr plateCycle() {
  return repeatForever(sequence(
      {scaleTo(1, 0.7f), group({jumpBy(1.2f, {0, 0}, 30, 2), scaleTo(1.2f, 1)}), wait(3)}));
}

TEST_F(ActionTest, TimeSplitsExactlyAcrossMembersAndRepeats) {
  const std::vector<TimingCase> cases = {
      {"sequence hands the leftover to the next member",
       [] {
         return sequence({moveBy(0.1f, {10, 0}), moveBy(0.1f, {0, 10})});
       },
       0.15f,
       1,
       {10, 5},
       1},
      {"sequence ends with its last member",
       [] {
         return sequence({moveBy(0.1f, {10, 0}), moveBy(0.1f, {0, 10})});
       },
       0.15f,
       2,
       {10, 10},
       0},
      {"an instant member runs when it is reached",
       [] {
         return sequence({wait(0.1f), moveTo(0, {5, 5}), wait(0.1f)});
       },
       0.1f,
       1,
       {5, 5},
       1},
      {"repeat carries over into the next round",
       [] {
         return repeat(moveBy(0.1f, {1, 0}), 3);
       },
       0.25f,
       1,
       {2.5f, 0},
       1},
      {"repeat ends after its rounds",
       [] {
         return repeat(moveBy(0.1f, {1, 0}), 3);
       },
       0.25f,
       2,
       {3, 0},
       0},
      {"repeat forever carries over into the next cycle",
       [] {
         return repeatForever(sequence({moveBy(0.1f, {10, 0}), moveBy(0.1f, {-10, 0})}));
       },
       0.25f,
       1,
       {5, 0},
       1},
      {"group runs until its longest member is done",
       [] {
         return group({moveBy(0.2f, {10, 0}), scaleTo(0.4f, 2)});
       },
       0.1f,
       3,
       {10, 0},
       1},
      {"group is done with its longest member",
       [] {
         return group({moveBy(0.2f, {10, 0}), scaleTo(0.4f, 2)});
       },
       0.1f,
       4,
       {10, 0},
       0},
      {"jump rises on a parabola over the line",
       [] {
         return jumpBy(1, {100, 0}, 30, 1);
       },
       0.25f,
       1,
       {25, 22.5f},
       1},
      {"a negative jump dips below the line",
       [] {
         return jumpBy(1, {100, 0}, -30, 1);
       },
       0.25f,
       1,
       {25, -22.5f},
       1},
      {"two jumps touch the line half way",
       [] {
         return jumpBy(1, {0, 0}, 30, 2);
       },
       0.5f,
       1,
       {0, 0},
       1},
      {"two jumps peak at a quarter",
       [] {
         return jumpBy(1, {0, 0}, 30, 2);
       },
       0.25f,
       1,
       {0, 30},
       1},
      {"jump to lands on its target",
       [] {
         return jumpTo(1, {100, 50}, 10, 3);
       },
       0.5f,
       2,
       {100, 50},
       0},
      {"back-in-out pulls back first",
       [] {
         return easeBackInOut(moveTo(1, {100, 0}));
       },
       0.25f,
       1,
       {-9.968185f, 0},
       1},
      {"back-in-out passes the middle on time",
       [] {
         return easeBackInOut(moveTo(1, {100, 0}));
       },
       0.5f,
       1,
       {50, 0},
       1},
      {"back-in-out overshoots near the end",
       [] {
         return easeBackInOut(moveTo(1, {100, 0}));
       },
       0.9f,
       1,
       {103.751854f, 0},
       1},
      {"back-in-out stops exactly on the target",
       [] {
         return easeBackInOut(moveTo(1, {100, 0}));
       },
       0.5f,
       2,
       {100, 0},
       0},
      {"an eased sequence ends on its target",
       [] {
         return easeBackInOut(sequence({moveBy(0.5f, {10, 0}), moveBy(0.5f, {0, 10})}));
       },
       0.5f,
       2,
       {10, 10},
       0},
      {"a pulsing plate hops at the peak of its group",
       [] { return plateCycle(); },
       1.3f,
       1,
       {0, 30},
       1},
      {"a pulsing plate is back home after a whole cycle",
       [] { return plateCycle(); },
       5.2f / 26,
       26,
       {0, 0},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node->stopAllActions();
    node->setPosition(0, 0);
    node->setScale(1);
    node->runAction(c.make());
    steps(c.frames, c.dt);
    EXPECT_NEAR(node->position().x, c.position.x, 1e-3);
    EXPECT_NEAR(node->position().y, c.position.y, 1e-3);
    EXPECT_EQ(node->numberOfRunningActions(), c.running);
  }
}

// Moves its node right at 10 units a second for a second; made outside the engine's actions,
// it cannot tell the time it has left over.
class OneSecondRight : public Action {
 public:
  void start(Node& target) override {
    Action::start(target);
    elapsed_ = 0;
  }
  void step(float dt) override {
    target_->setPosition(target_->position() + Vec2{10 * dt, 0});
    elapsed_ += dt;
  }
  bool isDone() const override { return elapsed_ >= 1; }
  float duration() const override { return 1; }
  void update(float) override {}

 private:
  float elapsed_ = 0;
};

TEST_F(ActionTest, AnActionMadeOutsideTheEngineRunsInSequencesAndRepeatsHandingOnNoTime) {
  struct Case {
    std::string name;
    ActionPtr action;
    std::vector<Vec2> positions;  // after each step of 0.5 s
  };
  const std::vector<Case> cases = {
      {"the next member starts with no time of its own",
       sequence({std::make_shared<OneSecondRight>(), moveBy(1, {0, 10})}),
       {{5, 0}, {10, 0}, {10, 5}, {10, 10}}},
      {"each round starts on a step of its own",
       repeat(std::make_shared<OneSecondRight>(), 2),
       {{5, 0}, {10, 0}, {15, 0}, {20, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    node->stopAllActions();
    node->setPosition(0, 0);
    node->runAction(c.action);
    for (const Vec2& expected : c.positions) {
      steps(1, 0.5f);
      EXPECT_EQ(node->position(), expected);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 0);
  }
}

TEST_F(ActionTest, PressAnimationIsBusyForExactlyItsLength) {
  node->runAction(sequence({scaleTo(0.2f, 0.8f), scaleTo(0.2f, 1.0f)}));
  for (int frame = 1; frame <= 30; ++frame) {
    stage().step(1.0f / 60.0f);
    EXPECT_EQ(node->numberOfRunningActions(), frame < 24 ? 1 : 0) << "frame " << frame;
    if (frame == 12) {
      EXPECT_FLOAT_EQ(node->scaleX(), 0.8f);
    }
  }
  EXPECT_FLOAT_EQ(node->scaleX(), 1.0f);
}

TEST_F(ActionTest, ByAndToActionsReadTheNodeWhenTheyStart) {
  auto move = moveBy(1, {10, 0});
  node->setPosition(10, 0);
  node->runAction(move);
  steps(1, 1);
  EXPECT_EQ(node->position(), (Vec2{20, 0}));
  // The second member starts where the first left the node.
  node->runAction(sequence({moveBy(0.5f, {100, 0}), moveTo(0.5f, {0, 0})}));
  steps(3, 0.25f);
  EXPECT_NEAR(node->position().x, 60, 1e-3);
}

TEST_F(ActionTest, ConcurrentMovesBothRunAndTheLaterStartedSetsThePosition) {
  node->runAction(moveBy(1, {100, 0}));
  node->runAction(moveBy(1, {0, 100}));
  steps(1, 0.5f);
  EXPECT_EQ(node->numberOfRunningActions(), 2);
  EXPECT_EQ(node->position(), (Vec2{0, 50}));
}

TEST_F(ActionTest, ShowHideAndCallRunOnceWhenReached) {
  int calls = 0;
  node->runAction(sequence({hide(), wait(0.1f), call([&] { ++calls; }), show(), wait(1)}));
  steps(1, 0.05f);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(calls, 0);
  steps(1, 0.05f);
  EXPECT_TRUE(node->isVisible());
  EXPECT_EQ(calls, 1);
  steps(5, 0.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, StoppingAllActionsFromInsideACallIsSafe) {
  bool after = false;
  node->runAction(
      sequence({call([this] { node->stopAllActions(); }), call([&] { after = true; }), wait(1)}));
  node->runAction(moveBy(1, {10, 0}));
  steps(3);
  EXPECT_FALSE(after);
  EXPECT_EQ(node->numberOfRunningActions(), 0);
  EXPECT_EQ(node->position(), (Vec2{0, 0}));
}

TEST_F(ActionTest, ActionsStandStillWhileTheLoopIsStoppedOrTheNodeIsOffStage) {
  node->runAction(moveBy(1, {100, 0}));
  stage().stopLoop();
  steps(30);
  EXPECT_EQ(node->position(), (Vec2{0, 0}));
  stage().startLoop();
  steps(1, 0.5f);
  EXPECT_EQ(node->position(), (Vec2{50, 0}));

  auto loose = Node::create();
  loose->runAction(moveBy(1, {100, 0}));
  loose->advance(1);
  EXPECT_EQ(loose->position(), (Vec2{0, 0}));
}

TEST_F(ActionTest, TintToBlendsEachChannelFromTheColourAtItsStart) {
  node->setColor({0, 100, 255});
  node->runAction(sequence({tintTo(0.5f, {200, 100, 55}), tintTo(0.5f, {0, 0, 0})}));
  steps(15);
  EXPECT_EQ(node->color(), (Color3{100, 100, 155})) << "half way";
  steps(15);
  EXPECT_EQ(node->color(), (Color3{200, 100, 55})) << "the end is exact";
  steps(30);
  EXPECT_EQ(node->color(), (Color3{0, 0, 0})) << "the second starts where the first ended";
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

TEST_F(ActionTest, FadeToBlendsTheOpacityFromItsStartAndEndsExactly) {
  node->setOpacity(255);
  node->runAction(sequence({fadeTo(0.5f, 55), fadeTo(0.5f, 255)}));
  steps(15);
  EXPECT_EQ(node->opacity(), 155) << "half way";
  steps(15);
  EXPECT_EQ(node->opacity(), 55) << "the end is exact";
  steps(15);
  EXPECT_EQ(node->opacity(), 155) << "the second starts where the first ended";
  steps(15);
  EXPECT_EQ(node->opacity(), 255);
  EXPECT_EQ(node->numberOfRunningActions(), 0);
}

}  // namespace
}  // namespace enginetest

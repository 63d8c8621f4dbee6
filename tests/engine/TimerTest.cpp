#include <string>
#include <vector>

#include "TestSupport.h"

namespace enginetest {
namespace {

using namespace engine;

class TimerTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    stage().runWithScene(sceneWithLayer(&layer));
  }
  Layer* layer = nullptr;
};

TEST_F(TimerTest, IntervalFiresOnEverySixthFrameWithoutDrift) {
  std::vector<int> firedAt;
  int frame = 0;
  layer->schedule([&](float) { firedAt.push_back(frame); }, 0.1f, "tick");
  for (frame = 1; frame <= 1800; ++frame) stage().step(1.0f / 60.0f);
  ASSERT_EQ(firedAt.size(), 300u);
  for (std::size_t i = 0; i < firedAt.size(); ++i) EXPECT_EQ(firedAt[i], 6 * (int(i) + 1));
}

TEST_F(TimerTest, AnIntervalCatchesUpOnALongFrame) {
  int ticks = 0;
  layer->schedule([&](float) { ++ticks; }, 0.1f, "tick");
  steps(1, 0.35f);
  EXPECT_EQ(ticks, 3);
  steps(1, 0.05f);
  EXPECT_EQ(ticks, 4);
}

TEST_F(TimerTest, APendingOnceCallKeepsItsFirstDueTime) {
  std::vector<std::string> calls;
  layer->scheduleOnce([&](float) { calls.push_back("first"); }, 0.5f, "leave");
  steps(18);  // 0.3 s
  layer->scheduleOnce([&](float) { calls.push_back("second"); }, 0.5f, "leave");
  steps(11);  // 0.483 s
  EXPECT_TRUE(calls.empty());
  steps(1);  // 0.5 s
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  EXPECT_FALSE(layer->isScheduled("leave"));
  steps(60);
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  // Once it has run, the key is free again.
  layer->scheduleOnce([&](float) { calls.push_back("third"); }, 0.1f, "leave");
  steps(6);
  EXPECT_EQ(calls.back(), "third");
}

TEST_F(TimerTest, ScheduleReplacesAnEarlierTimerOfTheSameKey) {
  int slow = 0, fast = 0;
  layer->schedule([&](float) { ++slow; }, 1.0f, "k");
  layer->schedule([&](float) { ++fast; }, 0.1f, "k");
  steps(60);
  EXPECT_EQ(slow, 0);
  EXPECT_EQ(fast, 10);
}

TEST_F(TimerTest, NothingAdvancesWhileTheLoopIsStopped) {
  int ticks = 0;
  layer->schedule([&](float) { ++ticks; }, 0.1f, "tick");
  steps(3);
  stage().stopLoop();
  steps(600);
  EXPECT_EQ(ticks, 0);
  EXPECT_NEAR(stage().time(), 0.05, 1e-6);
  stage().startLoop();
  steps(3);
  EXPECT_EQ(ticks, 1);
}

TEST_F(TimerTest, RemovalWhileFiringIsSafe) {
  std::vector<std::string> fired;
  layer->schedule(
      [&](float) {
        fired.push_back("self");
        layer->unschedule("self");
      },
      0.1f, "self");
  layer->schedule(
      [&](float) {
        fired.push_back("killer");
        layer->unschedule("victim");
        layer->unscheduleAll();
      },
      0.1f, "killer");
  layer->schedule([&](float) { fired.push_back("victim"); }, 0.1f, "victim");
  steps(30);
  EXPECT_EQ(fired, (std::vector<std::string>{"self", "killer"}));
}

TEST_F(TimerTest, ATimerThatReplacesTheSceneStopsTheOldScenesTimers) {
  int later = 0;
  auto child = Node::create();
  layer->addChild(child);
  layer->scheduleOnce([&](float) { stage().replaceScene(sceneWithLayer(nullptr)); }, 0.1f, "go");
  layer->schedule([&](float) { ++later; }, 0.1f, "tick");
  child->schedule([&](float) { ++later; }, 0.1f, "tick");
  std::weak_ptr<Node> old = layer->shared_from_this();
  steps(6);
  EXPECT_EQ(later, 0);
  steps(1);
  EXPECT_TRUE(old.expired());
}

TEST_F(TimerTest, TimersEndWithTheNodeAndWaitWhileItIsOffStage) {
  int ticks = 0;
  auto child = Node::create();
  child->schedule([&](float) { ++ticks; }, 0.1f, "tick");
  steps(12);
  EXPECT_EQ(ticks, 0);  // not on stage yet
  layer->addChild(child);
  steps(6);
  EXPECT_EQ(ticks, 1);
  child->removeFromParent();
  steps(12);
  EXPECT_EQ(ticks, 1);
  std::weak_ptr<Node> gone = child;
  child.reset();
  EXPECT_TRUE(gone.expired());
}

TEST_F(TimerTest, ANodeTakenOutBetweenFramesIsReleasedAtOnceAfterTheStageStepped) {
  auto child = Node::create();
  int ticks = 0;
  child->schedule([&](float) { ++ticks; }, 0, "tick");
  layer->addChild(child);
  steps(3);
  EXPECT_EQ(ticks, 3);
  std::weak_ptr<Node> gone = child;
  child->removeFromParent();
  child.reset();
  EXPECT_TRUE(gone.expired());
  steps(1);
  EXPECT_EQ(ticks, 3);
}

TEST_F(TimerTest, ANodeTakenOutDuringAStepLivesUntilTheStepEnds) {
  auto first = Node::create();
  auto second = Node::create();
  std::weak_ptr<Node> gone = second;
  std::vector<std::string> calls;
  first->scheduleOnce(
      [&](float) {
        calls.push_back("first");
        layer->removeChild(gone.lock().get());
        calls.push_back(gone.expired() ? "released" : "kept");
      },
      0, "drop");
  second->schedule([&](float) { calls.push_back("second"); }, 0, "tick");
  layer->addChild(first);
  layer->addChild(second);
  second.reset();
  steps(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "kept"}));
  EXPECT_TRUE(gone.expired());
}

TEST_F(TimerTest, ChildrenAddedBetweenFramesAdvanceInDrawOrderFromTheNextStep) {
  std::vector<std::string> calls;
  auto above = Node::create();
  above->schedule([&](float) { calls.push_back("above"); }, 0, "tick");
  layer->addChild(above, 1);
  steps(1);
  auto below = Node::create();
  below->schedule([&](float) { calls.push_back("below"); }, 0, "tick");
  layer->addChild(below, -1);
  steps(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"above", "below", "above"}));
}

}  // namespace
}  // namespace enginetest

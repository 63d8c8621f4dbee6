// The application loop on a fake clock of milliseconds: game time, pauses, pacing, the one
// finger and the background's order, as every platform gets them.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/AppLoop.h"
#include "engine/Application.h"

namespace enginetest {
namespace {

using namespace engine;
using Lines = std::vector<std::string>;
using Ticks = AppLoop::Ticks;

constexpr Ticks kMilliseconds = 1000;

/// Pauses and resumes the stage's loop as the game does, and notes each call.
class PausingApp : public Application {
 public:
  explicit PausingApp(Lines& log) : log_(log) {}
  ApplicationNames names() const override { return {"Pausing", "pausing"}; }
  bool launched() override { return true; }
  void enteredBackground() override {
    log_.push_back("background");
    Stage::instance().stopLoop();
  }
  void enteringForeground() override {
    log_.push_back("foreground");
    Stage::instance().startLoop();
  }

 private:
  Lines& log_;
};

std::string at(const char* what, Vec2 where) {
  return std::string(what) + " " + std::to_string(static_cast<int>(where.x)) + " " +
         std::to_string(static_cast<int>(where.y));
}

class AppLoopTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    Layer* layer = nullptr;
    stage().runWithScene(sceneWithLayer(&layer));
    auto listener = std::make_unique<TouchListener>();
    listener->onBegan = [this](const Touch& t) {
      log.push_back(at("began", t.viewLocation));
      return true;
    };
    listener->onMoved = [this](const Touch& t) { log.push_back(at("moved", t.viewLocation)); };
    listener->onEnded = [this](const Touch& t) { log.push_back(at("ended", t.viewLocation)); };
    listener->onCancelled = [this](const Touch& t) {
      log.push_back(at("cancelled", t.viewLocation));
    };
    listener_ = layer->addTouchListener(std::move(listener));
  }

  TouchListener* listener_ = nullptr;
  Lines log;
  PausingApp app{log};
  AppLoop loop{app, kMilliseconds, 0};
};

/// One call into the loop at a reading of the clock.
struct Call {
  enum Kind { Frame, Background, Foreground } kind;
  Ticks now;
};

TEST_F(AppLoopTest, GameTimeIsClockTimeWhileRunningInStepsOfAtMostATenth) {
  const struct {
    const char* name;
    std::vector<Call> calls;
    double time;
  } cases[] = {
      {"frames step the clock's time",
       {{Call::Frame, 16}, {Call::Frame, 33}, {Call::Frame, 50}},
       0.050},
      {"a stall steps a tenth", {{Call::Frame, 16}, {Call::Frame, 1016}}, 0.116},
      {"a clock that goes back passes no time",
       {{Call::Frame, 50}, {Call::Frame, 40}, {Call::Frame, 60}},
       0.070},
      {"a long pause is not counted, nor is the first frame after the start",
       {{Call::Frame, 16},
        {Call::Background, 20},
        {Call::Frame, 1000},
        {Call::Frame, 2000},
        {Call::Foreground, 60000},
        {Call::Frame, 60010}},
       0.030},
      {"a pause between two frames is not counted",
       {{Call::Frame, 16}, {Call::Background, 20}, {Call::Foreground, 500}, {Call::Frame, 510}},
       0.030},
      {"a stop stamped before the frame counts nothing before it",
       {{Call::Frame, 50}, {Call::Background, 40}, {Call::Foreground, 100}, {Call::Frame, 110}},
       0.060},
      {"a frame while paused passes no time",
       {{Call::Frame, 16}, {Call::Background, 16}, {Call::Frame, 90}},
       0.016},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stage().startLoop();
    const double before = stage().time();
    AppLoop fresh(app, kMilliseconds, 0);
    for (const Call& call : c.calls) {
      if (call.kind == Call::Frame) fresh.frame(call.now);
      if (call.kind == Call::Background) fresh.enterBackground(call.now);
      if (call.kind == Call::Foreground) fresh.enterForeground(call.now);
    }
    EXPECT_NEAR(stage().time() - before, c.time, 1e-6);
    EXPECT_EQ(traced("log"), Lines{}) << "a clock that goes back is no fault";
  }
}

TEST_F(AppLoopTest, AStopInsideAFrameAndAStartFromAKeyCountOnlyTheRunningTime) {
  stage().runningScene()->scheduleOnce([this](float) { stage().stopLoop(); }, 0.01f, "stop");
  auto keys = std::make_unique<KeyListener>();
  keys->onReleased = [this](KeyCode) { stage().startLoop(); };
  stage().runningScene()->addKeyListener(std::move(keys));
  loop.frame(16);
  EXPECT_TRUE(loop.isPaused());
  loop.frame(3000);
  loop.keyReleased(KeyCode::Other, 5000);
  EXPECT_FALSE(loop.isPaused());
  loop.frame(5020);
  EXPECT_NEAR(stage().time(), 0.016 + 0.020, 1e-6);
}

TEST_F(AppLoopTest, FramesAreDueOneIntervalApartUntilTheLoopFallsBehind) {
  stage().setFrameInterval(0.010);
  const struct {
    Ticks now;
    Ticks due;
  } frames[] = {{0, 10}, {10, 20}, {23, 30}, {45, 55}, {55, 65}};
  EXPECT_EQ(loop.nextFrameAt(), 0);
  for (const auto& f : frames) {
    loop.frame(f.now);
    EXPECT_EQ(loop.nextFrameAt(), f.due) << "frame at " << f.now;
  }
  loop.enterBackground(60);
  loop.enterForeground(400);
  loop.frame(403);
  EXPECT_EQ(loop.nextFrameAt(), 410) << "the rhythm starts again at the start";
}

TEST_F(AppLoopTest, BackgroundCancelsAHeldFingerFirstAndItsUpIsNoTap) {
  loop.fingerDown({10, 20}, 0);
  loop.fingerMoved({30, 40}, 5);
  loop.enterBackground(10);
  EXPECT_FALSE(loop.isFingerDown());
  loop.enterForeground(20);
  loop.fingerMoved({50, 50}, 25);
  loop.fingerUp({60, 60}, 30);
  loop.fingerDown({70, 70}, 40);
  loop.fingerUp({70, 70}, 50);
  EXPECT_EQ(log, (Lines{"began 10 20", "moved 30 40", "cancelled 30 40", "background", "foreground",
                        "began 70 70", "ended 70 70"}));
}

TEST_F(AppLoopTest, ACancelledFingerIsNoTapAndItsLaterUpIsIgnored) {
  loop.fingerDown({10, 20}, 0);
  loop.fingerMoved({30, 40}, 5);
  loop.fingerCancelled(10);
  EXPECT_FALSE(loop.isFingerDown());
  loop.fingerUp({30, 40}, 15);
  loop.fingerCancelled(20);
  EXPECT_EQ(log, (Lines{"began 10 20", "moved 30 40", "cancelled 30 40"}));
}

TEST_F(AppLoopTest, OneFingerAtATime) {
  loop.fingerMoved({1, 1}, 0);
  loop.fingerUp({2, 2}, 0);
  loop.fingerDown({3, 3}, 0);
  loop.fingerDown({4, 4}, 0);
  loop.fingerMoved({5, 5}, 0);
  loop.fingerUp({6, 6}, 0);
  loop.fingerUp({7, 7}, 0);
  EXPECT_EQ(log, (Lines{"began 3 3", "moved 5 5", "ended 6 6"}));
}

TEST_F(AppLoopTest, EachFingerByItsNumberAndBackgroundCancelsThemAll) {
  listener_->setEveryFinger(true);
  loop.fingerDown({1, 1}, 0, 0);
  loop.fingerDown({2, 2}, 1, 5);
  loop.fingerDown({3, 3}, 2, 5);   // held already
  loop.fingerMoved({4, 4}, 3, 6);  // never down
  loop.fingerUp({4, 4}, 3, 6);
  loop.fingerMoved({5, 5}, 4, 5);
  EXPECT_TRUE(loop.isFingerDown());
  loop.enterBackground(10);
  EXPECT_FALSE(loop.isFingerDown());
  loop.fingerUp({6, 6}, 11, 5);
  loop.fingerUp({7, 7}, 11, 0);
  EXPECT_EQ(log, (Lines{"began 1 1", "began 2 2", "moved 5 5", "cancelled 1 1", "cancelled 5 5",
                        "background"}));
}

TEST_F(AppLoopTest, BackgroundAndForegroundReachTheAppOncePerChange) {
  loop.enterForeground(0);
  loop.enterBackground(1);
  EXPECT_TRUE(loop.inBackground());
  loop.enterBackground(2);
  loop.enterForeground(3);
  loop.enterForeground(4);
  loop.enterBackground(5);
  EXPECT_EQ(log, (Lines{"background", "foreground", "background"}));
}

TEST_F(AppLoopTest, AFrameWhilePausedOnlyLetsAPendingSceneIn) {
  loop.enterBackground(0);
  auto next = Scene::create();
  stage().replaceScene(next);
  loop.frame(100);
  EXPECT_EQ(stage().runningScene(), next.get());
  EXPECT_EQ(stage().time(), 0);
  EXPECT_TRUE(loop.isPaused());
}

TEST_F(AppLoopTest, KeysReachTheStage) {
  std::vector<KeyCode> keys;
  auto listener = std::make_unique<KeyListener>();
  listener->onReleased = [&keys](KeyCode key) { keys.push_back(key); };
  stage().runningScene()->addKeyListener(std::move(listener));
  loop.keyReleased(KeyCode::Back, 0);
  loop.keyReleased(KeyCode::Other, 1);
  EXPECT_EQ(keys, (std::vector{KeyCode::Back, KeyCode::Other}));
}

}  // namespace
}  // namespace enginetest

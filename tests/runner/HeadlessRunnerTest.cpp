#include "engine/HeadlessRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using engine::HeadlessRunner;
using engine::Stage;

/// What the probe saw, each with the stage's game time when it happened.
struct Seen {
  std::string what;
  double time;
};

class ProbeApplication : public engine::Application {
 public:
  engine::ApplicationNames names() const override { return {"Probe", "probe"}; }
  std::vector<Seen> seen;
  std::function<void()> onBack;
  int drawWork = 0;

  bool launched() override {
    Stage& stage = Stage::instance();
    stage.view().setDesignSize({1024, 768});
    auto scene = engine::Scene::create();
    auto layer = engine::Layer::create();
    auto touches = std::make_unique<engine::TouchListener>();
    touches->onBegan = [this](const engine::Touch& touch) {
      note("down " + std::to_string(static_cast<int>(touch.viewLocation.x)));
      return true;
    };
    touches->onMoved = [this](const engine::Touch&) { note("move"); };
    touches->onEnded = [this](const engine::Touch&) {
      note("up");
      Stage::instance().runAtNextDraw([this] { ++drawWork; });
    };
    touches->onCancelled = [this](const engine::Touch&) { note("cancel"); };
    layer->addTouchListener(std::move(touches));
    auto keys = std::make_unique<engine::KeyListener>();
    keys->onReleased = [this](engine::KeyCode key) {
      note(key == engine::KeyCode::Back ? "back" : "other");
      if (onBack) onBack();
    };
    layer->addKeyListener(std::move(keys));
    scene->addChild(layer);
    stage.runWithScene(scene);
    return true;
  }
  void enteredBackground() override {
    note("background");
    Stage::instance().stopLoop();
  }
  void enteringForeground() override {
    note("foreground");
    Stage::instance().startLoop();
  }

 private:
  void note(const std::string& what) { seen.push_back({what, Stage::instance().time()}); }
};

engine::ReplayScript scriptOf(const std::string& text) {
  auto parsed = engine::parseReplayScript(text);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return parsed.script;
}

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto device = engine::sdl::createHeadlessDevice(320, 240, error);
    ASSERT_TRUE(device) << error;
    Stage::instance().setRenderDevice(std::move(device));
    Stage::instance().view().setFrameSize({320, 240});
    Stage::instance().files().setStorage(engine::posix::createStorage());
    ASSERT_TRUE(app.launched());
  }
  void TearDown() override { Stage::instance().reset(); }

  engine::HeadlessResult run(const std::string& text) {
    HeadlessRunner runner(app);
    app.onBack = nullptr;
    return runner.run(scriptOf(text));
  }

  ProbeApplication app;
};

TEST_F(HeadlessRun, EventsComeBeforeTheUpdateOfTheFirstFrameStartingAtOrAfterTheirTime) {
  auto result =
      run("0 down 1 1\n"
          "0.1 move 2 2\n"
          "0.105 up 3 3\n"
          "0.105 key back\n"
          "0.5 down 5 5\n");
  EXPECT_TRUE(result.ok) << result.error;
  const char* what[] = {"down 1", "move", "up", "back", "down 5"};
  const double when[] = {0, 6 / 60.0, 7 / 60.0, 7 / 60.0, 30 / 60.0};
  ASSERT_EQ(app.seen.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(app.seen[i].what, what[i]);
    EXPECT_NEAR(app.seen[i].time, when[i], 1e-5) << what[i];
  }
}

TEST_F(HeadlessRun, EndsHalfASecondAfterTheLastEventAndDrawsOnlyWhenAsked) {
  auto result = run("0 down 1 1\n60 up 1 1\n");
  EXPECT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.frames, 3630);
  EXPECT_NEAR(Stage::instance().time(), 60.5, 1e-3);
  // The only draw is the one the touch's end asked for.
  EXPECT_EQ(result.draws, 1);
  EXPECT_EQ(app.drawWork, 1);
}

TEST_F(HeadlessRun, AnEmptyScriptOnlySettles) {
  auto result = run("");
  EXPECT_EQ(result.frames, 30);
  EXPECT_EQ(result.draws, 0);
}

TEST_F(HeadlessRun, ScriptTimeKeepsCountingInTheBackgroundWhileGameTimeStops) {
  auto result = run("1 background\n3 foreground\n3.5 down 1 1\n");
  EXPECT_TRUE(result.ok) << result.error;
  ASSERT_EQ(app.seen.size(), 3u);
  EXPECT_EQ(app.seen[0].what, "background");
  EXPECT_NEAR(app.seen[0].time, 1.0, 1e-5);
  EXPECT_EQ(app.seen[1].what, "foreground");
  EXPECT_NEAR(app.seen[1].time, 1.0, 1e-5);
  EXPECT_NEAR(app.seen[2].time, 1.5, 1e-5);
}

TEST_F(HeadlessRun, AFingerHeldIntoTheBackgroundIsCancelledThereAndItsUpIsNoTap) {
  auto result = run("0 down 1 1\n1 background\n2 foreground\n2 move 2 2\n2.5 up 2 2\n");
  EXPECT_TRUE(result.ok) << result.error;
  std::vector<std::string> what;
  for (const Seen& seen : app.seen) what.push_back(seen.what);
  EXPECT_EQ(what, (std::vector<std::string>{"down 1", "cancel", "background", "foreground"}));
  EXPECT_EQ(app.drawWork, 0);
}

TEST_F(HeadlessRun, QuitEndsTheRunAtOnce) {
  auto result = run("1 quit\n2 down 1 1\n");
  EXPECT_EQ(result.frames, 60);
  EXPECT_TRUE(app.seen.empty());
}

TEST_F(HeadlessRun, RequestQuitFromAHandlerEndsTheRunBeforeTheNextEvent) {
  HeadlessRunner runner(app);
  app.onBack = [&runner] { runner.requestQuit(); };
  auto result = runner.run(scriptOf("0.5 key back\n0.5 down 1 1\n9 up 1 1\n"));
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.frames, 30);
  ASSERT_EQ(app.seen.size(), 1u);
  EXPECT_EQ(app.seen[0].what, "back");
}

/// A folder where an output named `name` would go, so that it cannot be written; removed at the
/// end.
struct InTheWay {
  explicit InTheWay(std::string name) : path(std::move(name)) {
    std::filesystem::create_directory(path);
  }
  ~InTheWay() { std::filesystem::remove(path); }
  InTheWay(const InTheWay&) = delete;
  InTheWay& operator=(const InTheWay&) = delete;
  std::string path;
};

TEST_F(HeadlessRun, AScreenshotThatCannotBeWrittenFailsTheRunWithItsLine) {
  InTheWay folder("headless-run-unwritable-shot.png");
  auto result = run("0 down 1 1\n1 screenshot headless-run-unwritable-shot.png\n2 up 1 1\n");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("line 2"), std::string::npos) << result.error;
  EXPECT_NE(result.error.find("headless-run-unwritable-shot.png"), std::string::npos);
  ASSERT_EQ(app.seen.size(), 1u);
}

TEST_F(HeadlessRun, ADumpThatCannotBeWrittenFailsTheRunWithItsLine) {
  InTheWay folder("headless-run-unwritable-scene.json");
  auto result = run("1 dump headless-run-unwritable-scene.json\n");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find("line 1"), std::string::npos) << result.error;
}

// A view of another shape than the window stands letterboxed in it: the script's points are on
// the window, as its screenshots are, and reach the view through the bars.
TEST_F(HeadlessRun, PointsOnTheWindowReachAViewOfAnotherShapeThroughTheLetterbox) {
  // The 320 x 240 window shows a 640 x 240 view at half its size, 60 pixels down.
  Stage::instance().view().setViewSize({640, 240});
  auto result = run("0 down 100 120\n0.1 up 100 120\n0.2 down 320 60\n0.3 up 320 60\n");
  EXPECT_TRUE(result.ok) << result.error;
  ASSERT_EQ(app.seen.size(), 4u);
  EXPECT_EQ(app.seen[0].what, "down 200");
  EXPECT_EQ(app.seen[2].what, "down 640") << "the window's right edge is the view's";
}

}  // namespace

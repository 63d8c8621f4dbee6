#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/RecordingAudio.h"
#include "engine/Trace.h"

namespace enginetest {
namespace {

using namespace engine;
using Lines = std::vector<std::string>;

class PlayBoard : public Layer {};

class StageServicesTest : public StageTest {};

TEST_F(StageServicesTest, TheSceneLineNamesTheRootLayerAtTheSwap) {
  auto first = Scene::create();
  first->addChild(std::make_shared<PlayBoard>());
  stage().runWithScene(first);
  steps(30);
  stage().replaceScene(Scene::create());
  EXPECT_EQ(stage().runningScene(), first.get());
  EXPECT_EQ(traceLines, (Lines{"0.000 scene PlayBoard"}));
  steps(1);
  EXPECT_EQ(traceLines.back(), "0.500 scene Scene");
  EXPECT_NE(stage().runningScene(), first.get());
}

TEST_F(StageServicesTest, TheLastReplaceBeforeASwapWins) {
  stage().runWithScene(Scene::create());
  auto second = Scene::create();
  auto third = Scene::create();
  stage().replaceScene(second);
  stage().replaceScene(third);
  steps(1);
  EXPECT_EQ(stage().runningScene(), third.get());
  EXPECT_FALSE(second->isRunning());
  EXPECT_TRUE(third->isRunning());
}

TEST_F(StageServicesTest, DrawRunsQueuedWorkOnceAfterTheScene) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  layer->addChild(Sprite::create("foot.png"));
  std::vector<std::size_t> drawnBeforeWork;
  stage().runAtNextDraw([&] { drawnBeforeWork.push_back(draws.size()); });
  EXPECT_TRUE(stage().wantsDraw());
  stage().draw();
  stage().draw();
  EXPECT_EQ(drawnBeforeWork, std::vector<std::size_t>{1});
  EXPECT_FALSE(stage().wantsDraw());
  stage().stopLoop();
  draws.clear();
  stage().draw();
  EXPECT_TRUE(draws.empty());
}

TEST_F(StageServicesTest, AMissingHostMethodIsTracedEveryTimeAndLoggedOnce) {
  HostChannel& host = stage().host();
  EXPECT_FALSE(host.callStaticVoid("org/example/Host", "showExitDialog", "()V"));
  EXPECT_FALSE(host.callStaticBoolean("org/example/Host", "isOnline", "()Z"));
  EXPECT_FALSE(host.callStaticVoid("org/example/Host", "showExitDialog", "()V"));
  EXPECT_EQ(traced("host"), (Lines{"showExitDialog ()V missing", "isOnline ()Z missing",
                                   "showExitDialog ()V missing"}));
  EXPECT_EQ(traced("log").size(), 2u);

  class Answering : public HostChannel {
   public:
    bool callStaticVoid(const std::string&, const std::string&, const std::string&) override {
      return true;
    }
    std::optional<bool> callStaticBoolean(const std::string&, const std::string&,
                                          const std::string&) override {
      return false;
    }
  };
  stage().setHostChannel(std::make_unique<Answering>());
  EXPECT_TRUE(host.callStaticVoid("org/example/Host", "showExitDialog", "()V"));
  EXPECT_EQ(host.callStaticBoolean("org/example/Host", "isOnline", "()Z"), false);
  EXPECT_EQ(traced("host").back(), "isOnline ()Z called");
}

TEST_F(StageServicesTest, LogLinesAreFormattedAndTraced) {
  steps(6, 0.05f);
  log("currentStep %d", 7);
  log("%.2f %.2f", 12.345, 0.5);
  EXPECT_EQ(traceLines, (Lines{"0.300 log currentStep 7", "0.300 log 12.35 0.50"}));
}

TEST_F(StageServicesTest, ALogSinkTakesTheLinesInPlaceOfStderr) {
  Lines sunk;
  setLogSink([&sunk](const char* line) { sunk.emplace_back(line); });
  testing::internal::CaptureStderr();
  log("picture %s missing", "Start.png");
  setLogSink({});
  log("back on stderr");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "back on stderr\n");
  EXPECT_EQ(sunk, (Lines{"picture Start.png missing"}));
  EXPECT_EQ(traced("log"), (Lines{"picture Start.png missing", "back on stderr"}));
}

class Level7 : public Layer {
 public:
  class Panel : public Node {};
};

template <typename T>
class Framed : public Node {};

TEST(NodeTypeName, IsTheClassNameWithoutNamespacesOrEnclosingNames) {
  class Probe : public Sprite {};
  struct Emitter : public Node {};
  const std::pair<std::shared_ptr<Node>, const char*> cases[] = {
      {std::make_shared<Node>(), "Node"},           {std::make_shared<Sprite>(), "Sprite"},
      {std::make_shared<PlayBoard>(), "PlayBoard"}, {std::make_shared<Level7>(), "Level7"},
      {std::make_shared<Level7::Panel>(), "Panel"}, {std::make_shared<Probe>(), "Probe"},
      {std::make_shared<Emitter>(), "Emitter"},
  };
  for (const auto& [node, name] : cases) EXPECT_EQ(node->typeName(), name);
  // Other forms are named as the compiler names them.
  EXPECT_EQ(std::make_shared<Framed<int>>()->typeName(), typeid(Framed<int>).name());
  EXPECT_FALSE(innermostClassName("N6engine"));
  EXPECT_FALSE(innermostClassName("99Short"));
  EXPECT_FALSE(innermostClassName(""));
}

TEST(TraceNumber, ShortestForm) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0"},           {-0.0, "0"},
      {1, "1"},           {168, "168"},
      {0.3f, "0.3"},      {0.2f, "0.2"},
      {0.3, "0.3"},       {-2.5, "-2.5"},
      {1e6, "1000000"},   {1.0 / 3, "0.3333333333333333"},
      {1024.5f, "1024.5"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(Trace::number(value), text) << value;
}

TEST(RandomSource, SameSeedSameNumbersInRange) {
  Random a(42), b(42), c(43);
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 5; ++i) first.push_back(a.nextU32());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b.nextU32(), first[i]);
  EXPECT_NE(c.nextU32(), first[0]);
  // The same on every machine: xoroshiro128+ seeded through splitmix64.
  Random fixed(1);
  EXPECT_EQ(fixed.nextU32(), 0x4ff5bb8du);
  for (int i = 0; i < 10000; ++i) {
    const float u = a.unit();
    const float s = a.minusOneToOne();
    ASSERT_TRUE(u >= 0 && u < 1);
    ASSERT_TRUE(s >= -1 && s <= 1);
  }
}

TEST_F(StageServicesTest, ResetRestoresEveryDefault) {
  stage().runWithScene(Scene::create());
  stage().stopLoop();
  stage().setFrameInterval(0.5);
  stage().audio().setMusicVolume(0.5f);
  stage().reset();
  EXPECT_EQ(stage().runningScene(), nullptr);
  EXPECT_EQ(stage().renderDevice(), nullptr);
  EXPECT_TRUE(stage().isLoopRunning());
  EXPECT_FALSE(stage().view().hasView());
  EXPECT_EQ(stage().frameInterval(), 1.0 / 60.0);
  EXPECT_EQ(stage().time(), 0);
  EXPECT_FALSE(stage().trace().isOn());
  // Until a real backend is installed, audio calls are kept rather than lost.
  const auto* recording = dynamic_cast<const RecordingAudio*>(&stage().audio().backend());
  ASSERT_NE(recording, nullptr);
  EXPECT_TRUE(recording->calls().empty());
  EXPECT_EQ(stage().audio().musicVolume(), 1.0f);
}

// Asks for a context unlike the defaults and notes what it was offered to fill in.
class ContextAskingApp : public Application {
 public:
  ApplicationNames names() const override { return {"Context", "context"}; }
  void configureContext(ContextAttributes& attributes) override {
    offered = attributes;
    attributes = wanted;
  }
  bool launched() override { return true; }
  void enteredBackground() override {}
  void enteringForeground() override {}
  ContextAttributes offered{0, 0, 0, 0, 0, 0};
  ContextAttributes wanted{5, 6, 5, 1, 16, 4};
};

TEST_F(StageServicesTest, TheContextRequestIsKeptAsTheApplicationGaveIt) {
  const ContextAttributes defaults{8, 8, 8, 8, 24, 8};
  EXPECT_EQ(stage().contextAttributes(), defaults) << "before any application asked";
  ContextAskingApp app;
  stage().requestContext(app);
  EXPECT_EQ(app.offered, defaults) << "the application fills in from the defaults";
  EXPECT_EQ(stage().contextAttributes(), app.wanted);
  stage().reset();
  EXPECT_EQ(stage().contextAttributes(), defaults);
}

}  // namespace
}  // namespace enginetest

// The hosts' dialogs as a player meets them: the built pictures, touches in view pixels through
// the application loop, and a scene beneath that must never hear what the overlay takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MediaFixture.h"
#include "engine/AppLoop.h"
#include "engine/Application.h"
#include "engine/HostDialogs.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/SceneDump.h"
#include "engine/Stage.h"

namespace media_test {
namespace {

using engine::Stage;
using engine::Vec2;

class StillApp : public engine::Application {
 public:
  bool launched() override { return true; }
  engine::ApplicationNames names() const override { return {"test", "Test"}; }
  void enteredBackground() override {}
  void enteringForeground() override {}
};

// The digits a node's sprite children show, read left to right ("47+69").
std::string glyphsUnder(const engine::Node& node) {
  std::vector<std::pair<float, std::string>> glyphs;
  for (const auto& child : node.children()) {
    const std::string picture = child->pictureName();
    if (picture.rfind("HostDigit", 0) == 0)
      glyphs.emplace_back(child->position().x, picture.substr(9, 1));
    if (picture == "HostPlus.png") glyphs.emplace_back(child->position().x, "+");
  }
  std::sort(glyphs.begin(), glyphs.end());
  std::string text;
  for (const auto& glyph : glyphs) text += glyph.second;
  return text;
}

Vec2 viewPointOf(const engine::Node& node) {
  const engine::Size size = node.contentSize();
  const Vec2 design = node.convertToWorldSpace({size.width / 2, size.height / 2});
  return {
      design.x * Stage::instance().view().scaleX(),
      Stage::instance().view().frameSize().height - design.y * Stage::instance().view().scaleY()};
}

// What the shown overlay offers: its sum, what its slot shows, the view points of its keys (by
// digit), of its clear key, its cross and its tick.
struct Offer {
  std::string sum;
  std::string typed;
  std::map<char, Vec2> keys;
  Vec2 clear;
  Vec2 cross;
  Vec2 yes;
  int total() const {
    const auto plus = sum.find('+');
    return std::stoi(sum.substr(0, plus)) + std::stoi(sum.substr(plus + 1));
  }
  /// A two-digit answer other than the total, `offset` (1 to 99) above it, wrapping past 99.
  int wrong(int offset = 1) const { return (total() + offset) % 100; }
};

Offer readOverlay() {
  Offer offer;
  const engine::Node* overlay = Stage::instance().overlay();
  if (!overlay) return offer;
  offer.sum = glyphsUnder(*overlay);
  for (const auto& child : overlay->children()) {
    if (child->pictureName() == "HostAnswer.png") offer.typed = glyphsUnder(*child);
    if (!dynamic_cast<engine::Menu*>(child.get())) continue;
    for (const auto& item : child->children()) {
      const std::string picture = item->pictureName();
      if (picture == "HostKey.png") offer.keys[glyphsUnder(*item).at(0)] = viewPointOf(*item);
      if (picture == "HostClear.png") offer.clear = viewPointOf(*item);
      if (picture == "HostNo.png") offer.cross = viewPointOf(*item);
      if (picture == "HostYes.png") offer.yes = viewPointOf(*item);
    }
  }
  return offer;
}

std::string twoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

class HostDialogTest : public MediaTest {
 public:
  void SetUp() override {
    MediaTest::SetUp();
    Stage& stage = Stage::instance();
    stage.files().setAssetsDirectory(FT_ASSETS_DIR);
    auto scene = engine::Scene::create();
    auto layer = engine::Layer::create();
    auto touches = std::make_unique<engine::TouchListener>();
    touches->setSwallowTouches(true);
    touches->onBegan = [this](const engine::Touch&) {
      ++sceneHeard_;
      return true;
    };
    touches->onEnded = [this](const engine::Touch&) { ++sceneHeard_; };
    touches->onCancelled = [this](const engine::Touch&) { ++sceneCancelled_; };
    layer->addTouchListener(std::move(touches));
    auto keys = std::make_unique<engine::KeyListener>();
    keys->onReleased = [this](engine::KeyCode) { ++sceneHeard_; };
    layer->addKeyListener(std::move(keys));
    scene->addChild(layer);
    stage.runWithScene(scene);
    loop_ = std::make_unique<engine::AppLoop>(app_, 60, 0);
  }

  void frame() { loop_->frame(++now_); }
  /// Half a second of frames: a wrong answer's shake is over.
  void settle() {
    for (int i = 0; i < 30; ++i) frame();
  }
  void tap(Vec2 at) {
    loop_->fingerDown(at, now_);
    frame();
    loop_->fingerUp(at, now_);
    frame();
  }
  /// Taps the keys of `digits` in turn on the gate as it was read.
  void type(const Offer& offer, const std::string& digits) {
    for (char digit : digits) tap(offer.keys.at(digit));
  }
  void openGate() {
    engine::showShareGate(sums_, [this] { ++sent_; });
    frame();
  }

  StillApp app_;
  std::unique_ptr<engine::AppLoop> loop_;
  engine::AppLoop::Ticks now_ = 0;
  std::shared_ptr<engine::GateSums> sums_ = std::make_shared<engine::GateSums>(20270103);
  int sent_ = 0;
  int sceneHeard_ = 0;
  int sceneCancelled_ = 0;
};

TEST_F(HostDialogTest, OnlyTheRightTotalTypedOnFreshPressesSendsAndOnlyOnce) {
  struct Case {
    const char* name;
    void (*play)(HostDialogTest& test, const Offer& offer);
    int sent;
    bool stillOpen;
    /// What the slot shows afterwards, while the gate is open.
    const char* typed;
    int sceneHears;
  };
  const Case cases[] = {
      {"the right total",
       [](HostDialogTest& t, const Offer& o) { t.type(o, twoDigits(o.total())); }, 1, false, "", 0},
      {"a wrong total", [](HostDialogTest& t, const Offer& o) { t.type(o, twoDigits(o.wrong())); },
       0, false, "", 0},
      {"a wrong total, then the right one while it shakes",
       [](HostDialogTest& t, const Offer& o) {
         t.type(o, twoDigits(o.wrong(10)));
         t.tap(o.clear);
         t.type(o, twoDigits(o.total()));
       },
       0, false, "", 0},
      {"a wrong total, then the right one where the keys stood",
       [](HostDialogTest& t, const Offer& o) {
         t.type(o, twoDigits(o.wrong(10)));
         t.settle();
         t.type(o, twoDigits(o.total()));
       },
       0, false, "", 4},
      {"one digit only",
       [](HostDialogTest& t, const Offer& o) { t.type(o, twoDigits(o.total()).substr(0, 1)); }, 0,
       true, "?", 0},
      {"a wrong first digit cleared, then the right total",
       [](HostDialogTest& t, const Offer& o) {
         t.type(o, twoDigits(o.wrong(10)).substr(0, 1));
         t.tap(o.clear);
         t.type(o, twoDigits(o.total()));
       },
       1, false, "", 0},
      {"a digit, then clear",
       [](HostDialogTest& t, const Offer& o) {
         t.type(o, "7");
         t.tap(o.clear);
       },
       0, true, "", 0},
      {"the cross after a digit",
       [](HostDialogTest& t, const Offer& o) {
         t.type(o, twoDigits(o.total()).substr(0, 1));
         t.tap(o.cross);
       },
       0, false, "", 0},
      {"Back",
       [](HostDialogTest& t, const Offer&) { t.loop_->keyReleased(engine::KeyCode::Back, t.now_); },
       0, false, "", 0},
      {"taps on the shade and the panel",
       [](HostDialogTest& t, const Offer&) {
         for (Vec2 at : {Vec2{20, 20}, Vec2{1000, 740}, Vec2{512, 250}, Vec2{150, 400}}) t.tap(at);
       },
       0, true, "", 0},
      {"a press slid from one key onto another",
       [](HostDialogTest& t, const Offer& o) {
         t.loop_->fingerDown(o.keys.at('1'), t.now_);
         t.loop_->fingerMoved(o.keys.at('2'), t.now_);
         t.loop_->fingerUp(o.keys.at('2'), t.now_);
       },
       0, true, "", 0},
      {"a press slid off a key",
       [](HostDialogTest& t, const Offer& o) {
         t.loop_->fingerDown(o.keys.at('1'), t.now_);
         t.loop_->fingerMoved({20, 20}, t.now_);
         t.loop_->fingerUp({20, 20}, t.now_);
       },
       0, true, "", 0},
      {"a second finger on a key while one is held",
       [](HostDialogTest& t, const Offer& o) {
         t.loop_->fingerDown({20, 20}, t.now_);
         t.tap(o.keys.at('1'));
         t.loop_->fingerUp({20, 20}, t.now_);
       },
       0, true, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_ = sceneHeard_ = 0;
    openGate();
    const Offer offer = readOverlay();
    ASSERT_EQ(offer.keys.size(), 10u);
    ASSERT_EQ(offer.sum.size(), 5u) << offer.sum;
    EXPECT_EQ(offer.typed, "") << "the slot starts empty";
    c.play(*this, offer);
    settle();
    EXPECT_EQ(sent_, c.sent);
    EXPECT_EQ(Stage::instance().overlay() != nullptr, c.stillOpen);
    if (c.stillOpen) {
      const std::string expected =
          std::string(c.typed) == "?" ? twoDigits(offer.total()).substr(0, 1) : c.typed;
      EXPECT_EQ(readOverlay().typed, expected);
    }
    EXPECT_EQ(sceneHeard_, c.sceneHears) << "the scene heard what the gate took";
    Stage::instance().closeOverlay();
  }
}

TEST_F(HostDialogTest, NoWrongAnswerEverSends) {
  for (int offset = 1; offset < 100; ++offset) {
    SCOPED_TRACE(offset);
    openGate();
    const Offer offer = readOverlay();
    type(offer, twoDigits(offer.wrong(offset)));
    settle();
    EXPECT_EQ(sent_, 0);
    ASSERT_EQ(Stage::instance().overlay(), nullptr) << "a wrong answer closes the gate";
  }
}

TEST_F(HostDialogTest, AWrongTotalShowsInItsShakingSlotTakesNoKeyThenCloses) {
  openGate();
  const Offer offer = readOverlay();
  const std::string wrong = twoDigits(offer.wrong());
  type(offer, wrong);
  ASSERT_NE(Stage::instance().overlay(), nullptr) << "the gate closed before its shake";
  EXPECT_EQ(readOverlay().typed, wrong);
  tap(offer.clear);
  type(offer, "12");
  EXPECT_EQ(readOverlay().typed, wrong) << "keys are taken while it shakes";
  settle();
  EXPECT_EQ(Stage::instance().overlay(), nullptr);
  EXPECT_EQ(sent_, 0);
  EXPECT_EQ(sceneHeard_, 0);
}

TEST_F(HostDialogTest, AFingerAlreadyDownWhenTheGateOpensCountsForNothing) {
  loop_->fingerDown({20, 20}, now_);
  frame();
  EXPECT_EQ(sceneHeard_, 1);
  openGate();
  EXPECT_EQ(sceneCancelled_, 1) << "the scene's touch ends as cancelled, never as a tap";
  const Offer offer = readOverlay();
  const std::string total = twoDigits(offer.total());
  loop_->fingerMoved(offer.keys.at(total[0]), now_);
  loop_->fingerUp(offer.keys.at(total[0]), now_);
  frame();
  EXPECT_EQ(readOverlay().typed, "") << "the held finger typed nothing";
  EXPECT_EQ(sceneHeard_, 1);
  // Fresh presses then pass.
  type(offer, total);
  EXPECT_EQ(sent_, 1);
  tap({20, 20});
  EXPECT_EQ(sceneHeard_, 3) << "closed, the scene hears touches again";
}

// A child tapping anywhere over the whole view, as fast as the frames come, on gate after gate.
TEST_F(HostDialogTest, RandomTappingPassesAtMostOneGateInAHundred) {
  constexpr int kGates = 10000;
  constexpr long kMaxTapsPerGate = 10000;
  engine::Random finger(7);
  const engine::Size view = Stage::instance().view().frameSize();
  long taps = 0;
  for (int gate = 0; gate < kGates; ++gate) {
    openGate();
    long tapsHere = 0;
    while (Stage::instance().overlay() && tapsHere < kMaxTapsPerGate) {
      tap({finger.unit() * view.width, finger.unit() * view.height});
      ++tapsHere;
    }
    ASSERT_EQ(Stage::instance().overlay(), nullptr) << "gate " << gate << " never closed";
    taps += tapsHere;
  }
  const double rate = static_cast<double>(sent_) / kGates;
  // The normal approximation's 95 % upper bound of the rate.
  const double upper = rate + 1.96 * std::sqrt(rate * (1 - rate) / kGates);
  std::printf(
      "random tapping passed %d of %d gates: %.2f %% (95 %% up to %.2f %%), %.1f taps a "
      "gate\n",
      sent_, kGates, rate * 100, upper * 100, static_cast<double>(taps) / kGates);
  RecordProperty("passes", sent_);
  EXPECT_LE(sent_, kGates / 100);
  EXPECT_GT(sent_, 0) << "the right answer is never typed at random: the taps miss the keys";
  EXPECT_EQ(sceneHeard_, 0);
}

TEST_F(HostDialogTest, EachGateAsksANewSumFromItsOwnSourceAndNeverDrawsFromTheGames) {
  Stage::instance().random().reseed(5);
  const std::uint32_t gamesNext = engine::Random(5).nextU32();
  auto sumsFrom = [this](std::shared_ptr<engine::GateSums> source) {
    sums_ = std::move(source);
    std::vector<std::string> sums;
    for (int i = 0; i < 12; ++i) {
      openGate();
      sums.push_back(readOverlay().sum);
      Stage::instance().closeOverlay();
    }
    return sums;
  };
  const auto sums = sumsFrom(std::make_shared<engine::GateSums>(99));
  for (std::size_t i = 1; i < sums.size(); ++i) EXPECT_NE(sums[i], sums[i - 1]) << i;
  EXPECT_EQ(sumsFrom(std::make_shared<engine::GateSums>(99)), sums) << "a fixed seed asks again";
  EXPECT_NE(sumsFrom(std::make_shared<engine::GateSums>(100)), sums);
  EXPECT_EQ(Stage::instance().random().nextU32(), gamesNext)
      << "the gate drew from the game's seeded source";
}

TEST(GateSum, TwoTwoDigitNumbersWithATwoDigitTotalCoveringEveryTotal) {
  engine::Random random(20240301);
  std::set<int> totals;
  for (int i = 0; i < 5000; ++i) {
    const engine::GateSum sum = engine::makeGateSum(random);
    ASSERT_GE(sum.first, 10);
    ASSERT_GE(sum.second, 10);
    ASSERT_LE(sum.total(), 99) << sum.first << "+" << sum.second;
    totals.insert(sum.total());
  }
  EXPECT_EQ(totals.size(), 80u) << "every total from 20 to 99 is asked";
}

TEST(GateSums, NeverAskTheTotalJustAsked) {
  engine::GateSums sums(7);
  int last = sums.next().total();
  for (int i = 0; i < 20000; ++i) {
    const int total = sums.next().total();
    ASSERT_NE(total, last) << "draw " << i;
    last = total;
  }
}

TEST_F(HostDialogTest, TheExitDialogAnswersOnceYesOnlyForTheTick) {
  struct Case {
    const char* name;
    void (*play)(HostDialogTest& test, const Offer& offer);
    std::vector<bool> answers;
    int sceneHears;
  };
  const Case cases[] = {
      {"the tick", [](HostDialogTest& t, const Offer& o) { t.tap(o.yes); }, {true}, 0},
      {"the cross", [](HostDialogTest& t, const Offer& o) { t.tap(o.cross); }, {false}, 0},
      {"Back",
       [](HostDialogTest& t, const Offer&) { t.loop_->keyReleased(engine::KeyCode::Back, t.now_); },
       {false},
       0},
      {"Back, then a tap where the tick stood",
       [](HostDialogTest& t, const Offer& o) {
         t.loop_->keyReleased(engine::KeyCode::Back, t.now_);
         t.tap(o.yes);
       },
       {false},
       2},
      {"a tap beside the buttons",
       [](HostDialogTest& t, const Offer&) {
         t.tap({512, 700});
       },
       {},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sceneHeard_ = 0;
    std::vector<bool> answers;
    engine::showExitDialog([&answers](bool yes) { answers.push_back(yes); });
    frame();
    const Offer offer = readOverlay();
    c.play(*this, offer);
    frame();
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(Stage::instance().overlay() != nullptr, c.answers.empty());
    EXPECT_EQ(sceneHeard_, c.sceneHears);
    Stage::instance().closeOverlay();
  }
}

TEST_F(HostDialogTest, TheOverlayIsDrawnAboveTheSceneAndOutlastsASceneChange) {
  engine::showExitDialog([](bool) {});
  frame();
  const std::string dump = engine::dumpStage();
  const auto scene = dump.find("\"Layer\"");
  const auto shade = dump.find("\"HostShade.png\"");
  ASSERT_NE(shade, std::string::npos) << dump;
  EXPECT_LT(scene, shade) << "the overlay comes after the scene's layer, drawn on top";
  Stage::instance().replaceScene(engine::Scene::create());
  frame();
  EXPECT_NE(engine::dumpStage().find("\"HostShade.png\""), std::string::npos)
      << "a new scene keeps the dialog above it";
}

}  // namespace
}  // namespace media_test

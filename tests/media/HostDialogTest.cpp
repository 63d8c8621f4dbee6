// The hosts' dialogs as a player meets them: the built pictures, touches in view pixels through
// the application loop, and a scene beneath that must never hear what the overlay takes.
#include <gtest/gtest.h>

#include <algorithm>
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
  return {design.x * Stage::instance().scaleX(),
          Stage::instance().frameSize().height - design.y * Stage::instance().scaleY()};
}

// What the shown overlay offers: its sum, the view points of its answers (by value) and of its
// cross.
struct Offer {
  std::string sum;
  std::vector<std::pair<int, Vec2>> answers;
  Vec2 cross;
  Vec2 yes;
  int right() const {
    const auto plus = sum.find('+');
    return std::stoi(sum.substr(0, plus)) + std::stoi(sum.substr(plus + 1));
  }
  Vec2 at(int value) const {
    for (const auto& answer : answers) {
      if (answer.first == value) return answer.second;
    }
    ADD_FAILURE() << "no answer " << value;
    return {};
  }
  Vec2 wrong(int which) const {
    for (const auto& answer : answers) {
      if (answer.first != right() && which-- == 0) return answer.second;
    }
    ADD_FAILURE() << "no wrong answer " << which;
    return {};
  }
};

Offer readOverlay() {
  Offer offer;
  const engine::Node* overlay = Stage::instance().overlay();
  if (!overlay) return offer;
  offer.sum = glyphsUnder(*overlay);
  for (const auto& child : overlay->children()) {
    if (!dynamic_cast<engine::Menu*>(child.get())) continue;
    for (const auto& item : child->children()) {
      if (item->pictureName() == "HostAnswer.png") {
        offer.answers.emplace_back(std::stoi(glyphsUnder(*item)), viewPointOf(*item));
      }
      if (item->pictureName() == "HostNo.png") offer.cross = viewPointOf(*item);
      if (item->pictureName() == "HostYes.png") offer.yes = viewPointOf(*item);
    }
  }
  return offer;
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
  void tap(Vec2 at) {
    loop_->fingerDown(at, now_);
    frame();
    loop_->fingerUp(at, now_);
    frame();
  }
  void openGate() {
    engine::showShareGate([this] { ++sent_; });
    frame();
  }

  StillApp app_;
  std::unique_ptr<engine::AppLoop> loop_;
  engine::AppLoop::Ticks now_ = 0;
  int sent_ = 0;
  int sceneHeard_ = 0;
  int sceneCancelled_ = 0;
};

TEST_F(HostDialogTest, OnlyAFreshPressOnTheRightAnswerSendsAndOnlyOnce) {
  struct Case {
    const char* name;
    void (*play)(HostDialogTest& test, const Offer& offer);
    int sent;
    bool stillOpen;
  };
  const Case cases[] = {
      {"the right answer", [](HostDialogTest& t, const Offer& o) { t.tap(o.at(o.right())); }, 1,
       false},
      {"the first wrong answer", [](HostDialogTest& t, const Offer& o) { t.tap(o.wrong(0)); }, 0,
       false},
      {"the second wrong answer", [](HostDialogTest& t, const Offer& o) { t.tap(o.wrong(1)); }, 0,
       false},
      {"the cross", [](HostDialogTest& t, const Offer& o) { t.tap(o.cross); }, 0, false},
      {"Back",
       [](HostDialogTest& t, const Offer&) { t.loop_->keyReleased(engine::KeyCode::Back, t.now_); },
       0, false},
      {"a press slid from a wrong answer onto the right one",
       [](HostDialogTest& t, const Offer& o) {
         t.loop_->fingerDown(o.wrong(0), t.now_);
         t.loop_->fingerMoved(o.at(o.right()), t.now_);
         t.loop_->fingerUp(o.at(o.right()), t.now_);
       },
       0, true},
      {"a press slid off the right answer",
       [](HostDialogTest& t, const Offer& o) {
         t.loop_->fingerDown(o.at(o.right()), t.now_);
         t.loop_->fingerMoved({20, 20}, t.now_);
         t.loop_->fingerUp({20, 20}, t.now_);
       },
       0, true},
      {"a second finger on the right answer while one is held",
       [](HostDialogTest& t, const Offer& o) {
         t.loop_->fingerDown({20, 20}, t.now_);
         t.tap(o.at(o.right()));
         t.loop_->fingerUp({20, 20}, t.now_);
       },
       0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_ = sceneHeard_ = 0;
    openGate();
    const Offer offer = readOverlay();
    ASSERT_EQ(offer.answers.size(), 3u);
    c.play(*this, offer);
    frame();
    EXPECT_EQ(sent_, c.sent);
    EXPECT_EQ(Stage::instance().overlay() != nullptr, c.stillOpen);
    EXPECT_EQ(sceneHeard_, 0) << "the scene heard what the gate took";
    Stage::instance().closeOverlay();
  }
}

TEST_F(HostDialogTest, AFingerAlreadyDownWhenTheGateOpensCountsForNothing) {
  loop_->fingerDown({20, 20}, now_);
  frame();
  EXPECT_EQ(sceneHeard_, 1);
  openGate();
  EXPECT_EQ(sceneCancelled_, 1) << "the scene's touch ends as cancelled, never as a tap";
  const Offer offer = readOverlay();
  loop_->fingerMoved(offer.at(offer.right()), now_);
  loop_->fingerUp(offer.at(offer.right()), now_);
  frame();
  EXPECT_EQ(sent_, 0);
  EXPECT_NE(Stage::instance().overlay(), nullptr);
  EXPECT_EQ(sceneHeard_, 1);
  // A fresh press then passes.
  tap(offer.at(offer.right()));
  EXPECT_EQ(sent_, 1);
  tap({20, 20});
  EXPECT_EQ(sceneHeard_, 3) << "closed, the scene hears touches again";
}

TEST_F(HostDialogTest, EachGateShowsANewSumDrawnFromTheStagesSeed) {
  std::vector<std::string> sums;
  std::set<int> rightPlaces;
  for (int i = 0; i < 12; ++i) {
    openGate();
    const Offer offer = readOverlay();
    sums.push_back(offer.sum);
    std::vector<int> order;
    for (const auto& answer : offer.answers) order.push_back(answer.first);
    rightPlaces.insert(
        static_cast<int>(std::find(order.begin(), order.end(), offer.right()) - order.begin()));
    Stage::instance().closeOverlay();
  }
  for (std::size_t i = 1; i < sums.size(); ++i) EXPECT_NE(sums[i], sums[i - 1]) << i;
  EXPECT_EQ(rightPlaces.size(), 3u) << "the right answer stands in every place in turn";

  Stage::instance().random().reseed(1);
  openGate();
  const std::string again = readOverlay().sum;
  Stage::instance().random().reseed(1);
  openGate();
  EXPECT_EQ(readOverlay().sum, again);
}

TEST(GateSum, TwoTwoDigitNumbersAndThreeDistinctAnswersOneRightTheOthersNearIt) {
  engine::Random random(20240301);
  std::set<int> places;
  for (int i = 0; i < 5000; ++i) {
    const engine::GateSum sum = engine::makeGateSum(random);
    ASSERT_GE(sum.first, 10);
    ASSERT_LE(sum.first, 99);
    ASSERT_GE(sum.second, 10);
    ASSERT_LE(sum.second, 99);
    const int right = sum.first + sum.second;
    ASSERT_EQ(sum.answers[sum.right], right);
    const std::set<int> distinct(sum.answers.begin(), sum.answers.end());
    ASSERT_EQ(distinct.size(), 3u) << sum.first << "+" << sum.second;
    for (int answer : sum.answers) {
      ASSERT_GT(answer, 0);
      ASSERT_LE(std::abs(answer - right), 11) << "a wrong answer far off gives the sum away";
    }
    places.insert(sum.right);
  }
  EXPECT_EQ(places.size(), 3u);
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

// A frame repeats the draws the device kept of every part of the scene that did not change, and
// draws afresh what did: whatever changed, the frame is the one a whole walk would draw.
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Menu.h"

namespace enginetest {
namespace {

using namespace engine;

// A picture that counts how often it is asked to draw itself.
class CountedSprite : public Sprite {
 public:
  static std::shared_ptr<CountedSprite> create(const std::string& file) {
    auto sprite = std::make_shared<CountedSprite>();
    return sprite->initWithFile(file) ? sprite : nullptr;
  }
  void draw(RenderDevice& device, const Affine& world, float opacity) override {
    ++drawn;
    Sprite::draw(device, world, opacity);
  }
  int drawn = 0;
};

// The scene of every case: on the layer, a group of two feet (one drawn under the group), a
// hidden group holding a foot, a button, and many plain feet, as a board's guide points are.
struct Board {
  Layer* layer = nullptr;
  Node* group = nullptr;
  CountedSprite* inGroup = nullptr;
  CountedSprite* underGroup = nullptr;
  Node* hidden = nullptr;
  CountedSprite* inHidden = nullptr;
  ImageButton* button = nullptr;
  std::vector<CountedSprite*> feet;
};

struct Change {
  const char* name;
  std::function<void(Board&)> apply;
};

void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

bool sameDraw(const DrawCall& a, const DrawCall& b) {
  return a.texture == b.texture && a.color == b.color &&
         std::memcmp(&a.toDesign, &b.toDesign, sizeof a.toDesign) == 0;
}

class KeptDrawsTest : public StageTest, public ::testing::WithParamInterface<Change> {
 protected:
  Board build() {
    Board s;
    stage().runWithScene(sceneWithLayer(&s.layer));
    auto group = Node::create();
    group->setPosition(100, 100);
    auto inGroup = CountedSprite::create("foot.png");
    auto underGroup = CountedSprite::create("button.png");
    s.inGroup = inGroup.get();
    s.underGroup = underGroup.get();
    underGroup->setPosition(5, 5);
    group->addChild(std::move(inGroup));
    group->addChild(std::move(underGroup), -1);
    s.group = group.get();
    s.layer->addChild(std::move(group));
    auto hidden = Node::create();
    auto inHidden = CountedSprite::create("foot.png");
    s.inHidden = inHidden.get();
    hidden->addChild(std::move(inHidden));
    hidden->setVisible(false);
    s.hidden = hidden.get();
    s.layer->addChild(std::move(hidden));
    auto button = ImageButton::create("button.png", "foot.png", [](ImageButton&) {});
    button->setPosition(500, 400);
    s.button = button.get();
    s.layer->addChild(std::move(button));
    for (int i = 0; i < 12; ++i) {
      auto foot = CountedSprite::create("foot.png");
      foot->setPosition(40.0f * i, 600);
      s.feet.push_back(foot.get());
      s.layer->addChild(std::move(foot), i % 3);
    }
    return s;
  }
  FakeDevice& device() { return static_cast<FakeDevice&>(*stage().renderDevice()); }
  // What a whole walk of the scene draws now, on a device that keeps nothing.
  std::vector<DrawCall> drawnWhole() {
    std::vector<DrawCall> whole;
    FakeDevice fresh(&whole);
    stage().runningScene()->visit(fresh, Affine::identity(), 1.0f);
    return whole;
  }
  void expectSameDraws(const std::vector<DrawCall>& actual, const std::vector<DrawCall>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
      EXPECT_TRUE(sameDraw(actual[i], expected[i])) << "draw " << i;
    }
  }
};

TEST_P(KeptDrawsTest, AFrameAfterAChangeIsTheFrameAWholeWalkDraws) {
  Board s = build();
  stage().draw();
  stage().draw();
  // Nothing changed: every draw was kept, no picture was asked to draw itself again.
  EXPECT_EQ(device().keptThisFrame, draws.size());
  EXPECT_EQ(s.feet.front()->drawn, 1);
  GetParam().apply(s);
  stage().draw();
  const std::vector<DrawCall> kept = draws;
  stage().draw();
  expectSameDraws(draws, kept);
  expectSameDraws(kept, drawnWhole());
}

const Change kChanges[] = {
    {"a child moved", [](Board& s) { s.inGroup->setPosition(30, 40); }},
    {"a child under its parent turned", [](Board& s) { s.underGroup->setRotation(30); }},
    {"a parent moved", [](Board& s) { s.group->setPosition(300, 200); }},
    {"a parent scaled", [](Board& s) { s.group->setScale(1.5f); }},
    {"the layer moved", [](Board& s) { s.layer->setPosition(10, -10); }},
    {"a foot hidden", [](Board& s) { s.feet[4]->setVisible(false); }},
    {"a hidden group shown", [](Board& s) { s.hidden->setVisible(true); }},
    {"a foot in a hidden group moved, then the group shown",
     [](Board& s) {
       s.inHidden->setPosition(200, 200);
       Stage::instance().draw();
       s.inHidden->setPosition(250, 250);
       s.hidden->setVisible(true);
     }},
    {"a parent faded", [](Board& s) { s.group->setOpacity(100); }},
    {"a foot tinted",
     [](Board& s) {
       s.feet[7]->setColor({255, 0, 0});
     }},
    {"a foot's picture changed", [](Board& s) { s.feet[2]->setPicture("button.png"); }},
    {"a button selected", [](Board& s) { s.button->setSelected(true); }},
    {"a foot added under the others",
     [](Board& s) { s.layer->addChild(Sprite::create("button.png"), -1); }},
    {"a foot removed", [](Board& s) { s.feet[5]->removeFromParent(); }},
    {"a foot moved into the group",
     [](Board& s) {
       auto foot = s.feet[9]->shared_from_this();
       foot->removeFromParent();
       s.group->addChild(std::move(foot));
     }},
    {"several feet moved apart",
     [](Board& s) {
       s.feet[0]->setPositionX(700);
       s.feet[11]->setPositionY(10);
       s.feet[6]->setScale(2);
     }},
};
INSTANTIATE_TEST_SUITE_P(Changes, KeptDrawsTest, ::testing::ValuesIn(kChanges));

TEST_F(KeptDrawsTest, AValueSetAgainBitForBitDrawsNothingAfresh) {
  Board s = build();
  stage().draw();
  s.feet[3]->setPosition(s.feet[3]->position());
  s.group->setScale(1);
  s.button->setSelected(false);
  s.feet[8]->setVisible(true);
  stage().draw();
  EXPECT_EQ(device().keptThisFrame, draws.size());
  for (const CountedSprite* foot : s.feet) EXPECT_EQ(foot->drawn, 1);
}

TEST_F(KeptDrawsTest, OneMovingFootOfManyIsTheOnlyOneAskedToDrawAgain) {
  Board s = build();
  for (int frame = 1; frame <= 4; ++frame) {
    s.feet[6]->setPositionY(600.0f + static_cast<float>(frame));
    stage().draw();
  }
  EXPECT_EQ(s.feet[6]->drawn, 4);
  for (const CountedSprite* foot : s.feet) {
    if (foot != s.feet[6]) {
      EXPECT_EQ(foot->drawn, 1);
    }
  }
  EXPECT_EQ(s.inGroup->drawn, 1);
  expectSameDraws(draws, drawnWhole());
}

}  // namespace
}  // namespace enginetest

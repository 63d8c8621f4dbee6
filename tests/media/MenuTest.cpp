#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Stage.h"

namespace media_test {
namespace {

using engine::ImageButton;
using engine::Menu;
using engine::Node;
using engine::Stage;

// A scene holding a full-window layer that claims every touch, with a menu drawn above it.
// Buttons are 100 x 50 pictures; A sits at the window centre, B 60 units to its right, so
// they overlap between design x 522 and 562.
class MenuTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    writePicture("a.png", 100, 50, {255, 0, 0, 255});
    writePicture("b.png", 100, 50, {0, 0, 255, 255});
    writePicture("pressed.png", 100, 50, {0, 255, 0, 255});
    a_ = makeButton("a.png", 1);
    b_ = makeButton("b.png", 2);
    b_->setPosition(60, 0);
    menu_ = Menu::create({a_, b_});
    ASSERT_TRUE(menu_);

    auto scene = engine::Scene::create();
    auto below = engine::Layer::create();
    auto listener = std::make_unique<engine::TouchListener>();
    listener->setSwallowTouches(true);
    listener->onBegan = [this](const engine::Touch&) {
      ++belowTouches_;
      return true;
    };
    below->addTouchListener(std::move(listener));
    scene->addChild(below);
    scene->addChild(menu_);
    Stage::instance().runWithScene(scene);
    Stage::instance().step(1.0f / 60);
  }

  std::shared_ptr<ImageButton> makeButton(const std::string& picture, int tag) {
    auto button = ImageButton::create(
        picture, "pressed.png", [this](ImageButton& sender) { taps_.push_back(sender.tag()); });
    button->setTag(tag);
    return button;
  }

  // A press and release at design point (x, y) (the view is the design space 1:1).
  void tap(float x, float y) {
    press(x, y);
    release(x, y);
  }
  void press(float x, float y) { Stage::instance().touchBegan({x, 768 - y}); }
  void move(float x, float y) { Stage::instance().touchMoved({x, 768 - y}); }
  void release(float x, float y) { Stage::instance().touchEnded({x, 768 - y}); }

 public:  // The case table of a test changes these.
  std::shared_ptr<ImageButton> a_, b_;
  std::shared_ptr<Menu> menu_;
  std::vector<int> taps_;
  int belowTouches_ = 0;
};

TEST_F(MenuTest, StandsAtTheWindowCentreWithButtonsPlacedRelativeToIt) {
  EXPECT_EQ(menu_->position(), (engine::Vec2{512, 384}));
  EXPECT_EQ(a_->contentSize(), (engine::Size{100, 50}));
  tap(470, 384);  // A alone, near its left edge.
  tap(600, 400);  // B alone.
  EXPECT_EQ(taps_, (std::vector<int>{1, 2}));
  EXPECT_EQ(belowTouches_, 0);
}

TEST_F(MenuTest, TheLastAddedButtonTakesATapWhereButtonsOverlap) {
  tap(540, 384);
  EXPECT_EQ(taps_, std::vector<int>{2});
  EXPECT_EQ(belowTouches_, 0);
}

TEST_F(MenuTest, ATouchBesideAllButtonsReachesTheLayerBelow) {
  tap(100, 100);
  tap(540, 420);  // Just above both buttons.
  EXPECT_TRUE(taps_.empty());
  EXPECT_EQ(belowTouches_, 2);
}

TEST_F(MenuTest, ASecondFingerPressesNoButtonWhileTheFirstIsHeld) {
  Stage& stage = Stage::instance();
  stage.touchBegan({100, 668}, 0);  // a hand resting on the layer below
  stage.touchBegan({470, 384}, 1);  // on A
  stage.touchEnded({470, 384}, 1);
  EXPECT_TRUE(taps_.empty());
  EXPECT_EQ(belowTouches_, 1);
  stage.touchEnded({100, 668}, 0);
  stage.touchBegan({470, 384}, 0);  // on A, held, while another finger taps B
  stage.touchBegan({600, 368}, 1);
  stage.touchEnded({600, 368}, 1);
  stage.touchEnded({470, 384}, 0);
  EXPECT_EQ(taps_, std::vector<int>{1});
  stage.touchBegan({600, 368}, 1);  // no finger held: this one is the first
  stage.touchEnded({600, 368}, 1);
  EXPECT_EQ(taps_, (std::vector<int>{1, 2}));
}

TEST_F(MenuTest, DisabledOrInvisibleButtonsTakeNothing) {
  struct Case {
    const char* what;
    std::function<void(MenuTest&)> change;
    float x;
    std::vector<int> taps;
    int below;
  };
  const Case cases[] = {
      {"B disabled: the overlap goes to A",
       [](MenuTest& t) { t.b_->setEnabled(false); },
       540,
       {1},
       0},
      {"B disabled: its own part passes through",
       [](MenuTest& t) { t.b_->setEnabled(false); },
       600,
       {},
       1},
      {"B invisible: the overlap goes to A",
       [](MenuTest& t) { t.b_->setVisible(false); },
       540,
       {1},
       0},
      {"both invisible",
       [](MenuTest& t) {
         t.a_->setVisible(false);
         t.b_->setVisible(false);
       },
       540,
       {},
       1},
      {"menu invisible", [](MenuTest& t) { t.menu_->setVisible(false); }, 540, {}, 1},
      {"B at scale 0", [](MenuTest& t) { t.b_->setScale(0); }, 600, {}, 1},
      {"B at scale 0, on the point it shrank to",
       [](MenuTest& t) { t.b_->setScale(0); },
       572,
       {},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    a_->setEnabled(true), b_->setEnabled(true), a_->setVisible(true), b_->setVisible(true);
    menu_->setVisible(true), b_->setScale(1);
    taps_.clear();
    belowTouches_ = 0;
    c.change(*this);
    tap(c.x, 384);
    EXPECT_EQ(taps_, c.taps);
    EXPECT_EQ(belowTouches_, c.below);
  }
}

TEST_F(MenuTest, TheHitBoxFollowsScaleAndPosition) {
  a_->setScale(0.5f);  // A now covers x 487..537 of the design space.
  b_->setPosition(300, 0);
  tap(480, 384);
  EXPECT_TRUE(taps_.empty());
  tap(490, 384);
  tap(862, 400);
  EXPECT_EQ(taps_, (std::vector<int>{1, 2}));
}

TEST_F(MenuTest, ATurnedButtonIsHitOnlyWhereItIsDrawn) {
  // B turned a quarter turn stands 50 wide and 100 tall about (572, 384); A is out of the way.
  a_->setVisible(false);
  b_->setRotation(90);
  tap(610, 384);  // Inside its unturned box, outside the turned one.
  EXPECT_TRUE(taps_.empty());
  tap(580, 430);  // Outside the unturned box, inside the turned one.
  EXPECT_EQ(taps_, std::vector<int>{2});
  // Turned by 45 degrees, the corner of its bounding box is not the button.
  b_->setRotation(45);
  tap(572 + 50, 384 + 50);
  EXPECT_EQ(taps_, std::vector<int>{2});
  EXPECT_EQ(belowTouches_, 2);
}

TEST_F(MenuTest, ASqueezedMenuIsHitWhereItIsDrawn) {
  // In a layer squeezed to half its width about the window's centre (as a narrow screen squeezes
  // the play layer), A (layer x 462..562) covers 487..537.
  auto squeezed = engine::Layer::create();
  squeezed->setScaleX(0.5f);
  Node* scene = menu_->parent();
  menu_->removeFromParent();
  squeezed->addChild(menu_);
  scene->addChild(squeezed);
  b_->setVisible(false);
  tap(460, 384);
  EXPECT_TRUE(taps_.empty());
  tap(495, 384);
  EXPECT_EQ(taps_, std::vector<int>{1});
  EXPECT_EQ(belowTouches_, 1);
}

TEST_F(MenuTest, MovingOffAndOnUpdatesTheSelection) {
  press(600, 384);
  EXPECT_TRUE(b_->isSelected());
  EXPECT_EQ(b_->pictureName(), "pressed.png");
  move(600, 500);
  EXPECT_FALSE(b_->isSelected());
  EXPECT_EQ(b_->pictureName(), "b.png");
  move(605, 390);
  EXPECT_TRUE(b_->isSelected());
  release(605, 390);
  EXPECT_FALSE(b_->isSelected());
  EXPECT_EQ(taps_, std::vector<int>{2});

  press(600, 384);
  move(600, 500);
  release(600, 500);
  press(600, 384);
  move(470, 384);  // Onto A: only the button pressed first can fire.
  EXPECT_FALSE(a_->isSelected());
  release(470, 384);
  EXPECT_EQ(taps_, std::vector<int>{2});
  EXPECT_EQ(belowTouches_, 0);
}

TEST_F(MenuTest, ButtonsChangePicturesAndMayRemoveThemselvesWhenTapped) {
  a_->setNormalPicture("b.png");
  EXPECT_EQ(a_->pictureName(), "b.png");
  auto c =
      ImageButton::create("a.png", "a.png", [](ImageButton& self) { self.removeFromParent(); });
  menu_->addChild(c);
  tap(512, 384);
  EXPECT_EQ(c->parent(), nullptr);
  tap(512, 384);
  EXPECT_EQ(taps_, std::vector<int>{1});
}

}  // namespace
}  // namespace media_test

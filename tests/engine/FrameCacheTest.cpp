// What the stage keeps between frames (each node's world transform, the list of nodes a step
// advances) must never show: every frame draws, hit-tests and advances as if made afresh.
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "engine/Action.h"
#include "engine/Render.h"
#include "engine/TextureCache.h"

namespace enginetest {
namespace {

using namespace engine;

class FrameCacheTest : public StageTest {
 protected:
  // The one draw of the next frame.
  DrawCall drawOnce() {
    draws.clear();
    stage().draw();
    EXPECT_EQ(draws.size(), 1u);
    return draws.empty() ? DrawCall{} : draws.front();
  }
  // The drawn picture's centre, in design space.
  static Vec2 drawnCentre(const DrawCall& call, const Sprite& sprite) {
    const Size size = sprite.contentSize();
    return call.toDesign.apply({size.width / 2, size.height / 2});
  }
  static void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  }
  // Draws one frame and checks the sprite is drawn where its transforms say, and that a touch
  // on the drawn centre lands on the sprite's centre.
  void expectDrawnWhereItIs(const Sprite& sprite) {
    const DrawCall call = drawOnce();
    const Affine world = sprite.nodeToWorldTransform();
    EXPECT_NEAR(call.toDesign.a, world.a, 1e-5f);
    EXPECT_NEAR(call.toDesign.b, world.b, 1e-5f);
    EXPECT_NEAR(call.toDesign.c, world.c, 1e-5f);
    EXPECT_NEAR(call.toDesign.d, world.d, 1e-5f);
    EXPECT_NEAR(call.toDesign.tx, world.tx, 1e-3f);
    EXPECT_NEAR(call.toDesign.ty, world.ty, 1e-3f);
    const Size size = sprite.contentSize();
    expectNear(sprite.convertToNodeSpace(drawnCentre(call, sprite)),
               {size.width / 2, size.height / 2});
  }
};

TEST_F(FrameCacheTest, AChildMovedScaledAndTurnedThroughItsParentDrawsAndHitsWhereItIs) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  auto parent = Node::create();
  auto sprite = Sprite::create("button.png");
  Sprite* child = sprite.get();
  child->setPosition(40, 30);
  parent->addChild(std::move(sprite));
  Node* holder = parent.get();
  layer->addChild(std::move(parent));
  expectNear(drawnCentre(drawOnce(), *child), {40, 30});

  holder->setPosition(100, 50);
  expectNear(drawnCentre(drawOnce(), *child), {140, 80});
  expectDrawnWhereItIs(*child);
  holder->setScale(2);
  expectNear(drawnCentre(drawOnce(), *child), {180, 110});
  expectDrawnWhereItIs(*child);
  holder->setRotation(90);
  // Clockwise: the child's (80, 60) from its parent turns to (60, -80).
  expectNear(drawnCentre(drawOnce(), *child), {160, -30});
  expectDrawnWhereItIs(*child);
  layer->setPosition(5, 7);
  expectNear(drawnCentre(drawOnce(), *child), {165, -23});
  expectDrawnWhereItIs(*child);
}

TEST_F(FrameCacheTest, AFrameWithNothingChangedDrawsTheSameAsTheOneBefore) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  auto sprite = Sprite::create("foot.png");
  sprite->setPosition(321.5f, 123.25f);
  sprite->setRotation(17);
  Sprite* shown = sprite.get();
  layer->setScaleX(0.75f);
  layer->addChild(std::move(sprite));
  const DrawCall first = drawOnce();
  const DrawCall second = drawOnce();
  EXPECT_EQ(first.toDesign.a, second.toDesign.a);
  EXPECT_EQ(first.toDesign.tx, second.toDesign.tx);
  EXPECT_EQ(first.toDesign.ty, second.toDesign.ty);
  expectDrawnWhereItIs(*shown);
}

TEST_F(FrameCacheTest, AChildShownAgainAfterItsParentMovedDrawsWhereItIs) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  auto parent = Node::create();
  auto sprite = Sprite::create("button.png");
  Sprite* child = sprite.get();
  parent->addChild(std::move(sprite));
  Node* holder = parent.get();
  layer->addChild(std::move(parent));
  drawOnce();

  child->setVisible(false);
  holder->setPosition(200, 100);
  draws.clear();
  stage().draw();
  EXPECT_TRUE(draws.empty());
  child->setVisible(true);
  expectNear(drawnCentre(drawOnce(), *child), {200, 100});

  // The same with the parent itself hidden while its own parent moves.
  holder->setVisible(false);
  layer->setPosition(-50, 20);
  draws.clear();
  stage().draw();
  EXPECT_TRUE(draws.empty());
  holder->setVisible(true);
  expectNear(drawnCentre(drawOnce(), *child), {150, 120});
}

TEST_F(FrameCacheTest, AReparentedNodeDrawsUnderItsNewParent) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  auto first = Node::create();
  auto second = Node::create();
  first->setPosition(100, 0);
  second->setPosition(0, 300);
  auto sprite = Sprite::create("foot.png");
  Sprite* moved = sprite.get();
  moved->setPosition(10, 10);
  first->addChild(sprite);
  Node* from = first.get();
  Node* to = second.get();
  layer->addChild(std::move(first));
  layer->addChild(std::move(second));
  expectNear(drawnCentre(drawOnce(), *moved), {110, 10});

  from->removeChild(moved);
  to->addChild(sprite);
  expectNear(drawnCentre(drawOnce(), *moved), {10, 310});
  expectDrawnWhereItIs(*moved);
}

TEST_F(FrameCacheTest, ANodeDrawnOutsideItsTreeDrawsInItsTreeAgainAfter) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  auto parent = Node::create();
  parent->setPosition(60, 40);
  auto sprite = Sprite::create("button.png");
  Sprite* child = sprite.get();
  parent->addChild(std::move(sprite));
  Node* holder = parent.get();
  layer->addChild(std::move(parent));
  expectNear(drawnCentre(drawOnce(), *child), {60, 40});

  // As a picture is drawn: the node under a world of the caller's.
  std::vector<DrawCall> elsewhere;
  FakeDevice picture(&elsewhere);
  holder->visit(picture, Affine::translation(1000, 2000), 1.0f);
  ASSERT_EQ(elsewhere.size(), 1u);
  expectNear(drawnCentre(elsewhere.front(), *child), {1060, 2040});
  holder->visit(picture, Affine::translation(-1000, 0), 1.0f);
  ASSERT_EQ(elsewhere.size(), 2u);
  expectNear(drawnCentre(elsewhere.back(), *child), {-940, 40});
  expectNear(drawnCentre(drawOnce(), *child), {60, 40});
}

TEST_F(FrameCacheTest, OpacityTintAndPictureChangesShowInTheNextFrame) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  auto sprite = Sprite::create("foot.png");
  Sprite* shown = sprite.get();
  layer->addChild(std::move(sprite));
  EXPECT_EQ(drawOnce().color, (Color4{255, 255, 255, 255}));
  layer->setOpacity(102);
  EXPECT_EQ(drawOnce().color.a, 102);
  shown->setOpacity(128);
  shown->setColor({10, 20, 30});
  EXPECT_EQ(drawOnce().color, (Color4{10, 20, 30, 51}));
  shown->setPicture("button.png");
  EXPECT_EQ(drawOnce().texture, stage().textures().get("button.png").get());
  expectDrawnWhereItIs(*shown);
}

// Three nodes in draw order: `before`, `giver`, `after`.
class StepListTest : public FrameCacheTest {
 protected:
  void SetUp() override {
    FrameCacheTest::SetUp();
    Layer* layer = nullptr;
    stage().runWithScene(sceneWithLayer(&layer));
    for (Node** node : {&before, &giver, &after}) {
      auto made = Node::create();
      *node = made.get();
      layer->addChild(std::move(made));
    }
  }
  Node* before = nullptr;
  Node* giver = nullptr;
  Node* after = nullptr;
};

TEST_F(StepListTest, ANodeGivenItsFirstActionMidStepAdvancesInThatStepWhenItsTurnIsToCome) {
  giver->runAction(moveBy(1.0f, {0, 60}));
  giver->scheduleOnce(
      [this](float) {
        after->runAction(moveBy(1.0f, {60, 0}));
        before->runAction(moveBy(1.0f, {60, 0}));
      },
      0, "give");
  stage().step(0.25f);
  // Later in draw order: advanced in the same step; earlier: its turn had passed.
  EXPECT_FLOAT_EQ(after->position().x, 15);
  EXPECT_FLOAT_EQ(before->position().x, 0);
  // The giver itself advanced once, whatever joined the list around it.
  EXPECT_FLOAT_EQ(giver->position().y, 15);
  stage().step(0.25f);
  EXPECT_FLOAT_EQ(after->position().x, 30);
  EXPECT_FLOAT_EQ(before->position().x, 15);
}

TEST_F(StepListTest, ANodeWhoseActionsEndedAdvancesAgainWhenGivenMore) {
  after->runAction(moveBy(0.5f, {10, 0}));
  steps(3, 0.25f);
  EXPECT_EQ(after->numberOfRunningActions(), 0);
  EXPECT_FLOAT_EQ(after->position().x, 10);
  after->runAction(moveBy(0.5f, {0, 10}));
  stage().step(0.25f);
  EXPECT_FLOAT_EQ(after->position().y, 5);
  // And given more from another node's timer, mid-step.
  steps(2, 0.25f);
  giver->scheduleOnce([this](float) { after->runAction(moveBy(0.5f, {10, 0})); }, 0, "give");
  stage().step(0.25f);
  EXPECT_FLOAT_EQ(after->position().x, 15);
}

TEST_F(StepListTest, ANodeAddedDuringAStepAdvancesFromTheNextStep) {
  Node* added = nullptr;
  giver->scheduleOnce(
      [&](float) {
        auto made = Node::create();
        added = made.get();
        made->runAction(moveBy(1.0f, {40, 0}));
        giver->parent()->addChild(std::move(made));
      },
      0, "add");
  stage().step(0.25f);
  ASSERT_NE(added, nullptr);
  EXPECT_FLOAT_EQ(added->position().x, 0);
  stage().step(0.25f);
  EXPECT_FLOAT_EQ(added->position().x, 10);
}

TEST_F(StepListTest, ANodeTakenOutAndPutBackDuringAStepKeepsItsTurn) {
  after->runAction(moveBy(1.0f, {40, 0}));
  giver->scheduleOnce(
      [this](float) {
        Node* layer = after->parent();
        std::shared_ptr<Node> keep = after->shared_from_this();
        layer->removeChild(after);
        layer->addChild(keep);
      },
      0, "move");
  stage().step(0.25f);
  EXPECT_FLOAT_EQ(after->position().x, 10);
  stage().step(0.25f);
  EXPECT_FLOAT_EQ(after->position().x, 20);
}

}  // namespace
}  // namespace enginetest

#include <cstring>
#include <functional>
#include <vector>

#include "TestSupport.h"

namespace enginetest {
namespace {

using namespace engine;

class DeterminismTest : public StageTest {
 protected:
  // A busy little scene: hopping, eased and pulsing sprites, a timer that adds sprites at random
  // places and a touch that drags one around; returns a hash of every transform after `frames`.
  std::uint64_t play(std::uint64_t seed, int frames) {
    stage().reset();
    SetUp();
    stage().random().reseed(seed);
    Layer* layer = nullptr;
    stage().runWithScene(sceneWithLayer(&layer));
    layer->setScaleX(0.75f);
    for (int i = 0; i < 12; ++i) {
      auto sprite = Sprite::create(i % 2 ? "foot.png" : "button.png");
      sprite->setPosition(80.0f * i, 100 + 10.0f * i);
      sprite->setRotation(15.0f * i);
      sprite->runAction(repeatForever(
          sequence({jumpBy(0.7f, {30, 0}, 25 - 5.0f * i, 2), easeBackInOut(moveBy(0.4f, {-30, 5})),
                    scaleTo(0.3f, 0.5f + 0.1f * i), wait(0.1f)})));
      layer->addChild(sprite, i % 3 - 1);
    }
    Node* dragged = layer->children().front().get();
    auto listener = std::make_unique<TouchListener>();
    listener->onBegan = [](const Touch&) { return true; };
    listener->onMoved = [layer, dragged](const Touch& t) {
      dragged->setPosition(
          layer->convertToNodeSpace(Stage::instance().view().viewToDesign(t.viewLocation)));
    };
    layer->addTouchListener(std::move(listener));
    layer->schedule(
        [layer](float) {
          Random& r = Stage::instance().random();
          auto sprite = Sprite::create("foot.png");
          // One draw a statement: the order of a call's arguments differs between compilers.
          const float x = r.unit() * 1024;
          const float y = r.unit() * 768;
          sprite->setPosition(x, y);
          sprite->runAction(jumpBy(1, {r.minusOneToOne() * 50, 0}, 20, 1));
          layer->addChild(sprite, static_cast<int>(r.nextU32() % 3));
        },
        0.25f, "spawn");
    for (int frame = 0; frame < frames; ++frame) {
      if (frame == 100) stage().touchBegan({500, 300});
      if (frame > 100 && frame < 160) stage().touchMoved({500.0f + frame, 300.0f - frame / 2.0f});
      if (frame == 160) stage().touchEnded({660, 220});
      stage().step(1.0f / 60.0f);
    }
    return hashTree(*stage().runningScene());
  }

  static std::uint64_t hashTree(const Node& root) {
    std::uint64_t hash = 1469598103934665603ull;
    std::function<void(const Node&)> visit = [&](const Node& node) {
      const float values[] = {node.position().x,       node.position().y,
                              node.scaleX(),           node.scaleY(),
                              node.rotation(),         float(node.opacity()),
                              float(node.isVisible()), float(node.numberOfRunningActions())};
      for (const float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
      }
      for (const auto& child : node.children()) visit(*child);
    };
    visit(root);
    return hash;
  }
};

// The hash of play(7, 900) on any x86-64 with g++ or clang, optimised or not (the engine and
// these tests are built without fused multiply-adds). When the motion changes on purpose, put the
// value this test reports here.
constexpr std::uint64_t kPinnedHash = 17495732387418087187ull;

TEST_F(DeterminismTest, ASeededScriptHashesToItsPinnedValue) {
  EXPECT_EQ(play(7, 900), kPinnedHash);
  EXPECT_EQ(play(7, 900), kPinnedHash) << "a second run in the same process";
  EXPECT_NE(play(8, 900), kPinnedHash);  // the hash does see the random part
  EXPECT_NE(play(7, 899), kPinnedHash);  // and the motion
}

}  // namespace
}  // namespace enginetest

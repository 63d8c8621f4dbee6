#include <cmath>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Render.h"
#include "engine/TextureCache.h"

namespace enginetest {
namespace {

using namespace engine;

class TransformTest : public StageTest {};

void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST_F(TransformTest, ExactFitStretchesEachAxisAndFlipsY) {
  stage().view().setFrameSize({1920, 1080});
  stage().view().setDesignSize({1024, 768});
  EXPECT_EQ(stage().view().windowSize(), (Size{1024, 768}));
  EXPECT_FLOAT_EQ(stage().view().scaleX(), 1.875f);
  EXPECT_FLOAT_EQ(stage().view().scaleY(), 1.40625f);
  expectNear(stage().view().viewToDesign({960, 540}), {512, 384});
  expectNear(stage().view().viewToDesign({0, 0}), {0, 768});
  expectNear(stage().view().viewToDesign({1920, 1080}), {1024, 0});
}

TEST_F(TransformTest, WindowSizeIsTheFrameUntilADesignSizeIsSet) {
  stage().reset();
  stage().view().setFrameSize({1000, 700});
  EXPECT_EQ(stage().view().windowSize(), (Size{1000, 700}));
  stage().view().setDesignSize({1024, 768});
  EXPECT_EQ(stage().view().windowSize(), (Size{1024, 768}));
}

struct BoxCase {
  std::string name;
  float rotation;
  float scaleX, scaleY;
  Rect box;
};

TEST_F(TransformTest, BoundingBoxesInTheParentsSpace) {
  // button.png is 100 x 40, centred on (200, 100).
  const std::vector<BoxCase> cases = {
      {"plain", 0, 1, 1, {{150, 80}, {100, 40}}},
      {"scaled", 0, 1.2f, 0.5f, {{140, 90}, {120, 20}}},
      {"quarter turn", 90, 1, 1, {{180, 50}, {40, 100}}},
      {"half turn, mirrored", 180, -1, 1, {{150, 80}, {100, 40}}},
      {"45 degrees",
       45,
       1,
       1,
       {{200 - 70 / std::sqrt(2.0f), 100 - 70 / std::sqrt(2.0f)},
        {140 / std::sqrt(2.0f), 140 / std::sqrt(2.0f)}}},
  };
  auto sprite = Sprite::create("button.png");
  sprite->setPosition(200, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sprite->setRotation(c.rotation);
    sprite->setScale(c.scaleX, c.scaleY);
    const Rect box = sprite->boundingBox();
    EXPECT_NEAR(box.minX(), c.box.minX(), 1e-3);
    EXPECT_NEAR(box.minY(), c.box.minY(), 1e-3);
    EXPECT_NEAR(box.maxX(), c.box.maxX(), 1e-3);
    EXPECT_NEAR(box.maxY(), c.box.maxY(), 1e-3);
  }
  sprite->setRotation(0);
  sprite->setScale(1);
  // Edges count as inside.
  EXPECT_TRUE(sprite->boundingBox().contains({150, 80}));
  EXPECT_TRUE(sprite->boundingBox().contains({250, 120}));
  EXPECT_FALSE(sprite->boundingBox().contains({250.01f, 120}));
}

TEST_F(TransformTest, ALayerPlacesItsCornerAndScalesAboutItsCentre) {
  auto layer = Layer::create();
  EXPECT_EQ(layer->contentSize(), (Size{1024, 768}));
  layer->setPosition(0, -9);
  layer->setScaleX(0.75f);
  // The centre stays put (but for the offset); the edges move in by 128 each.
  expectNear(layer->convertToWorldSpace({512, 384}), {512, 375});
  expectNear(layer->convertToWorldSpace({0, 0}), {128, -9});
  expectNear(layer->convertToNodeSpace({128, -9}), {0, 0});
  expectNear(layer->convertToNodeSpace({896, 759}), {1024, 768});
}

// A sprite turned 30 degrees inside a layer squeezed to 0.75 on x is skewed on screen. What the
// hit test calls inside must be exactly what is drawn: the picture's rectangle sent to the
// device, mapped back through the true inverse.
TEST_F(TransformTest, RotatedSpriteInASqueezedLayerHitsWhereItIsDrawn) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  layer->setScaleX(0.75f);
  auto sprite = Sprite::create("button.png");
  sprite->setPosition(300, 200);
  sprite->setRotation(30);
  layer->addChild(sprite);
  stage().draw();
  ASSERT_EQ(draws.size(), 1u);
  const Affine drawn = draws[0].toDesign;
  EXPECT_FALSE(drawn.hasNoSkew());

  const Size size = sprite->contentSize();
  for (float u = -0.1f; u <= 1.1f; u += 0.05f) {
    for (float v = -0.1f; v <= 1.1f; v += 0.05f) {
      const Vec2 local{u * size.width, v * size.height};
      const Vec2 design = drawn.apply(local);
      const Vec2 back = sprite->convertToNodeSpace(design);
      expectNear(back, local, 2e-3f);
      // The game's way: the touch in layer space against the box in layer space.
      const Vec2 inLayer = layer->convertToNodeSpace(design);
      const bool insideDrawn = u >= 0 && u <= 1 && v >= 0 && v <= 1;
      if (insideDrawn) {
        EXPECT_TRUE(sprite->boundingBox().contains(inLayer)) << u << "," << v;
      }
    }
  }
}

TEST_F(TransformTest, DrawOrderFollowsZThenOrderOfAddingAndOpacityMultiplies) {
  Layer* layer = nullptr;
  stage().runWithScene(sceneWithLayer(&layer));
  const std::vector<std::pair<std::string, int>> children = {
      {"board.png", 0}, {"foot.png", -1}, {"button.png", 2}, {"foot.png", 0}};
  for (const auto& [file, z] : children) layer->addChild(Sprite::create(file), z);
  layer->setOpacity(128);
  layer->children().back()->setOpacity(128);
  layer->children().back()->setColor({10, 20, 30});
  stage().draw();
  ASSERT_EQ(draws.size(), 4u);
  const auto picture = [&](const char* name) { return stage().textures().get(name).get(); };
  EXPECT_EQ(draws[0].texture, picture("foot.png"));
  EXPECT_EQ(draws[1].texture, picture("board.png"));
  EXPECT_EQ(draws[2].texture, picture("foot.png"));
  EXPECT_EQ(draws[3].texture, picture("button.png"));
  EXPECT_EQ(draws[0].color.a, 128);
  EXPECT_EQ(draws[3].color, (Color4{10, 20, 30, 64}));
  layer->setVisible(false);
  stage().draw();
  EXPECT_TRUE(draws.empty());
}

TEST(PointsAlongTest, SplitsAWayEvenlyIntoStepsNoLongerThanAsked) {
  struct Case {
    Vec2 from, to;
    float step;
    std::vector<Vec2> points;
  };
  const std::vector<Case> cases = {
      {{0, 0}, {30, 0}, 12, {{10, 0}, {20, 0}, {30, 0}}},
      {{0, 0}, {0, -24}, 12, {{0, -12}, {0, -24}}},
      {{5, 5}, {5, 5}, 12, {{5, 5}}},
      {{0, 0}, {6, 8}, 12, {{6, 8}}},
      {{0, 0}, {6, 8}, 0, {{6, 8}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pointsAlong(c.from, c.to, c.step), c.points)
        << "(" << c.to.x << ", " << c.to.y << ") by " << c.step;
  }
  // A finger reported far off the view asks for a bounded number of points.
  const std::vector<Vec2> far = pointsAlong({0, 0}, {1e9f, 0}, 12);
  EXPECT_LE(far.size(), 4096u);
  EXPECT_EQ(far.back(), (Vec2{1e9f, 0}));
}

TEST(DistanceToSegmentTest, MeasuresToTheNearestPointOfTheSegment) {
  EXPECT_FLOAT_EQ(distanceToSegment({5, 3}, {0, 0}, {10, 0}), 3);
  EXPECT_FLOAT_EQ(distanceToSegment({13, 4}, {0, 0}, {10, 0}), 5) << "past an end";
  EXPECT_FLOAT_EQ(distanceToSegment({-3, -4}, {0, 0}, {10, 0}), 5) << "before the start";
  EXPECT_FLOAT_EQ(distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5) << "a segment that is a point";
}

TEST(BlendModeTest, EachParticleBlendDrawsAsItsNearestMode) {
  struct Case {
    BlendFunc blend;
    BlendMode mode;
  };
  const std::vector<Case> cases = {
      {{770, 771}, BlendMode::Normal},  // source alpha, one minus source alpha
      {{1, 771}, BlendMode::Normal},    // premultiplied: straight pictures blend plainly
      {{770, 1}, BlendMode::Add},       // additive glow
      {{1, 1}, BlendMode::Add},
      {{0x306, 0}, BlendMode::Multiply},  // destination colour, zero
      {{0, 0x300}, BlendMode::Multiply},  // zero, source colour
      {{0x304, 0x305}, BlendMode::Normal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestBlendMode(c.blend), c.mode) << c.blend.source << " " << c.blend.destination;
  }
}

}  // namespace
}  // namespace enginetest

// Where a sprite is drawn agrees with where hit tests find it: rotated, mirrored, inside a
// horizontally squeezed layer (which skews it) and on a view stretched by the exact fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestPictures.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using engine::Color4;
using engine::Vec2;

constexpr Color4 kRed{255, 0, 0, 255};
constexpr Color4 kGreen{0, 255, 0, 255};
constexpr int kViewWidth = 320;
constexpr int kViewHeight = 240;
constexpr float kPictureWidth = 60;
constexpr float kPictureHeight = 40;

struct HitCase {
  const char* name;
  engine::Size design;
  float layerScaleX;
  float rotation;
  float spriteScaleX;
  float spriteScaleY;
};

const HitCase kHitCases[] = {
    {"rotated", {320, 240}, 1, 30, 1, 1},
    {"rotatedInSqueezedLayer", {320, 240}, 0.6f, 30, 1, 1},
    {"quarterTurnInSqueezedLayer", {320, 240}, 0.6f, 90, 1, 1},
    {"mirroredAndRotated", {320, 240}, 1, 20, -1, 1},
    {"upsideDownInSqueezedLayer", {320, 240}, 0.6f, 45, 1.2f, -1},
    {"rotatedOnStretchedView", {480, 240}, 1, 30, 1, 1},
};

void PrintTo(const HitCase& c, std::ostream* os) {
  *os << c.name;
}

class SdlHitBox : public ::testing::TestWithParam<HitCase> {
 protected:
  void SetUp() override {
    engine::Stage& stage = engine::Stage::instance();
    stage.reset();
    std::string error;
    auto device = engine::sdl::createHeadlessDevice(kViewWidth, kViewHeight, error);
    ASSERT_NE(device, nullptr) << error;
    stage.setRenderDevice(std::move(device));
    stage.view().setFrameSize({kViewWidth, kViewHeight});
    const auto assets = sdltest::freshFolder("hitbox");
    // Upper half red, lower half green, so a wrong flip or turn shows too.
    sdltest::writePng(sdltest::makeImage(int(kPictureWidth), int(kPictureHeight),
                                         [](int, int y) { return y < 20 ? kRed : kGreen; }),
                      assets / "block.png");
    stage.files().setStorage(engine::posix::createStorage());
    stage.files().setAssetsDirectory(assets.string());
  }
  void TearDown() override { engine::Stage::instance().reset(); }
};

TEST_P(SdlHitBox, DrawnPixelsAgreeWithNodeSpaceAndBoundingBox) {
  const HitCase& c = GetParam();
  engine::Stage& stage = engine::Stage::instance();
  stage.view().setDesignSize(c.design);
  auto scene = engine::Scene::create();
  auto layer = engine::Layer::create();
  auto sprite = engine::Sprite::create("block.png");
  ASSERT_TRUE(scene && layer && sprite);
  layer->setScaleX(c.layerScaleX);
  sprite->setPosition(c.design.width * 0.6f, c.design.height * 0.45f);
  sprite->setRotation(c.rotation);
  sprite->setScale(c.spriteScaleX, c.spriteScaleY);
  layer->addChild(sprite);
  scene->addChild(layer);
  stage.runWithScene(scene);
  stage.step(1.0f / 60);
  stage.draw();
  const engine::PixelImage view = stage.renderDevice()->readViewPixels();
  ASSERT_EQ(view.width, kViewWidth);
  const Color4 background = sdltest::pixelAt(view, 0, 0);

  // Every pixel whose centre is clearly inside or outside the picture, as node space predicts.
  constexpr float kMargin = 2.5f;  // design units; covers edge antialiasing and rounding
  int checked = 0;
  int wrong = 0;
  float minX = kViewWidth, maxX = 0, minY = kViewHeight, maxY = 0;
  float boxMinX = 1e9f, boxMaxX = -1e9f, boxMinY = 1e9f, boxMaxY = -1e9f;
  for (int py = 0; py < kViewHeight; ++py) {
    for (int px = 0; px < kViewWidth; ++px) {
      const Vec2 design = stage.view().viewToDesign({px + 0.5f, py + 0.5f});
      const Vec2 local = sprite->convertToNodeSpace(design);
      const Color4 got = sdltest::pixelAt(view, px, py);
      if (got != background) {
        minX = std::min(minX, px + 0.5f);
        maxX = std::max(maxX, px + 0.5f);
        minY = std::min(minY, py + 0.5f);
        maxY = std::max(maxY, py + 0.5f);
        const Vec2 inLayer = layer->convertToNodeSpace(design);
        boxMinX = std::min(boxMinX, inLayer.x);
        boxMaxX = std::max(boxMaxX, inLayer.x);
        boxMinY = std::min(boxMinY, inLayer.y);
        boxMaxY = std::max(boxMaxY, inLayer.y);
      }
      const bool inside = local.x > kMargin && local.x < kPictureWidth - kMargin &&
                          local.y > kMargin && local.y < kPictureHeight - kMargin;
      const bool outside = local.x < -kMargin || local.x > kPictureWidth + kMargin ||
                           local.y < -kMargin || local.y > kPictureHeight + kMargin;
      Color4 expected = background;
      if (inside) {
        if (std::fabs(local.y - kPictureHeight / 2) < kMargin) continue;
        expected = local.y > kPictureHeight / 2 ? kRed : kGreen;
      } else if (!outside) {
        continue;
      }
      ++checked;
      if (!sdltest::near(got, expected, 8)) ++wrong;
    }
  }
  EXPECT_GT(checked, kViewWidth * kViewHeight / 2);
  EXPECT_EQ(wrong, 0) << "of " << checked << " pixels";

  // The drawn extent matches the corners the hit tests place, in view pixels. The corners of a
  // turned picture are sharp wedges whose tips cover no pixel centre, hence the few pixels.
  constexpr float kExtentTolerance = 3;
  float cornerMinX = 1e9f, cornerMaxX = -1e9f, cornerMinY = 1e9f, cornerMaxY = -1e9f;
  for (const Vec2 corner : {Vec2{0, 0}, Vec2{kPictureWidth, 0}, Vec2{0, kPictureHeight},
                            Vec2{kPictureWidth, kPictureHeight}}) {
    const Vec2 design = sprite->convertToWorldSpace(corner);
    const float vx = design.x * stage.view().scaleX();
    const float vy = kViewHeight - design.y * stage.view().scaleY();
    cornerMinX = std::min(cornerMinX, vx);
    cornerMaxX = std::max(cornerMaxX, vx);
    cornerMinY = std::min(cornerMinY, vy);
    cornerMaxY = std::max(cornerMaxY, vy);
  }
  EXPECT_NEAR(minX, cornerMinX, kExtentTolerance);
  EXPECT_NEAR(maxX, cornerMaxX, kExtentTolerance);
  EXPECT_NEAR(minY, cornerMinY, kExtentTolerance);
  EXPECT_NEAR(maxY, cornerMaxY, kExtentTolerance);

  // The bounding box the screens test touches against holds exactly what was drawn, seen from
  // the layer (its units are squeezed, hence the wider tolerance on x).
  const engine::Rect box = sprite->boundingBox();
  const float toleranceX = kExtentTolerance / (stage.view().scaleX() * c.layerScaleX);
  const float toleranceY = kExtentTolerance / stage.view().scaleY();
  EXPECT_NEAR(boxMinX, box.minX(), toleranceX);
  EXPECT_NEAR(boxMaxX, box.maxX(), toleranceX);
  EXPECT_NEAR(boxMinY, box.minY(), toleranceY);
  EXPECT_NEAR(boxMaxY, box.maxY(), toleranceY);
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlHitBox, ::testing::ValuesIn(kHitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

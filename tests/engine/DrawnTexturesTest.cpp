// Pictures drawn at run time have no file to come back from: after the device loses its
// pictures, each is drawn again once, before the next frame begins, and uploaded in its place.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/DrawnTextures.h"
#include "engine/RenderPicture.h"

namespace {

using engine::RenderPicture;
using engine::RenderTarget;

/// What it is asked to do, in order, in `events`; it can lose its pictures.
class LosingDevice : public enginetest::PictureDevice {
 public:
  void beginTarget(RenderTarget&) override { events.push_back("target"); }
  void beginFrame(engine::Color4 clear) override {
    events.push_back("frame");
    PictureDevice::beginFrame(clear);
  }
  /// The pictures' pixels are gone, and the device can take them again.
  void lose() { countPictureLoss(); }

  std::vector<std::string> events;
};

class DrawnTexturesTest : public enginetest::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    auto owned = std::make_unique<LosingDevice>();
    device = owned.get();
    stage().setRenderDevice(std::move(owned));
  }

  /// A 3 x 2 texture drawn by a drawing that shades it 40 plus the times it ran, and fails from
  /// its `failsFrom`th run on.
  std::shared_ptr<engine::Texture> drawnTexture(int failsFrom = 1000) {
    engine::PictureDrawing drawing = [this, failsFrom](RenderPicture& picture) {
      if (++drawings >= failsFrom) return false;
      device->shade = static_cast<std::uint8_t>(40 + drawings);
      picture.begin();
      picture.end();
      return true;
    };
    auto picture = RenderPicture::create(3, 2);
    EXPECT_TRUE(picture && drawing(*picture));
    return picture->texture(2.0f, std::move(drawing));
  }

  LosingDevice* device = nullptr;
  int drawings = 0;
};

TEST_F(DrawnTexturesTest, APictureIsDrawnAgainOnceAfterEachLossBeforeTheFrameBegins) {
  auto texture = drawnTexture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->size().width, 1.5f);
  ASSERT_EQ(device->uploaded.size(), 1u);
  EXPECT_EQ(device->uploaded[0].rgba[0], 41);

  stage().draw();
  EXPECT_EQ(drawings, 1) << "nothing was lost";

  device->lose();
  device->events.clear();
  stage().draw();
  EXPECT_EQ(drawings, 2);
  EXPECT_EQ(device->events, (std::vector<std::string>{"target", "frame"}));
  ASSERT_EQ(device->uploaded.size(), 2u);
  EXPECT_EQ(device->uploaded[1].width, 3);
  EXPECT_EQ(device->uploaded[1].rgba, std::vector<std::uint8_t>(3 * 2 * 4, 42));

  stage().draw();
  EXPECT_EQ(drawings, 2) << "drawn again once per loss";
  device->lose();
  device->lose();
  stage().draw();
  stage().draw();
  EXPECT_EQ(drawings, 3);
  EXPECT_TRUE(traced("log").empty());
}

TEST_F(DrawnTexturesTest, APictureNothingHoldsAnyMoreIsNotDrawnAgainAndIsForgotten) {
  auto kept = drawnTexture();
  drawnTexture();
  device->lose();
  stage().draw();
  // The first two drawings made them; only the one still held was drawn again.
  EXPECT_EQ(drawings, 3);
  EXPECT_EQ(stage().drawnTextures().size(), 1u);
}

TEST_F(DrawnTexturesTest, APictureThatCannotBeDrawnAgainIsLoggedOnceAndLeftToTheStandIn) {
  auto texture = drawnTexture(2);
  device->lose();
  stage().draw();
  stage().draw();
  EXPECT_EQ(device->uploaded.size(), 1u);
  EXPECT_EQ(traced("log"), (std::vector<std::string>{"picture: a picture drawn at run time (3x2) "
                                                     "could not be drawn again after the device "
                                                     "lost it"}));
}

}  // namespace

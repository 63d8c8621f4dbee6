// Pictures on an SDL renderer that loses its textures (a render device or targets reset): each
// comes back from its file as the file is at that moment, since no copy of its pixels is kept,
// the stand-ins come back as they were, and a picture drawn at run time is drawn again.
#include <gtest/gtest.h>

#include <string>

#include "SdlRenderDevice.h"
#include "TestPictures.h"
#include "engine/Node.h"
#include "engine/RenderPicture.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

constexpr int kSide = 64;
constexpr engine::Color4 kRed{255, 0, 0, 255};
constexpr engine::Color4 kBlue{0, 0, 255, 255};
constexpr engine::Color4 kMagenta{255, 0, 255, 255};

class LostPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Stage& stage = engine::Stage::instance();
    stage.reset();
    std::string error;
    auto device = engine::sdl::createHeadlessDevice(kSide, kSide, error);
    ASSERT_NE(device, nullptr) << error;
    sdl_ = dynamic_cast<engine::sdl::SdlRenderDevice*>(device.get());
    ASSERT_NE(sdl_, nullptr);
    stage.setRenderDevice(std::move(device));
    stage.view().setFrameSize({kSide, kSide});
    stage.view().setDesignSize({kSide, kSide});
    assets_ = sdltest::freshFolder("lost-pictures");
    stage.files().setStorage(engine::posix::createStorage());
    stage.files().setAssetsDirectory(assets_.string());
  }
  void TearDown() override { engine::Stage::instance().reset(); }

  /// A scene of one sprite of `file` covering the view's left half, and a missing picture's
  /// stand-in on its right half.
  void show(const std::string& file) {
    auto scene = engine::Scene::create();
    auto picture = engine::Sprite::create(file);
    picture->setAnchorPoint({0, 0});
    scene->addChild(picture);
    auto missing = engine::Sprite::create("missing.png");
    missing->setAnchorPoint({0, 0});
    missing->setPosition(kSide / 2, 0);
    scene->addChild(missing);
    engine::Stage::instance().runWithScene(scene);
  }

  engine::PixelImage frame() {
    engine::Stage& stage = engine::Stage::instance();
    stage.step(1.0f / 60);
    stage.draw();
    return stage.renderDevice()->readViewPixels();
  }

  engine::sdl::SdlRenderDevice* sdl_ = nullptr;
  std::filesystem::path assets_;
};

TEST_F(LostPictures, APictureLostByTheRendererComesBackFromItsFileAsItIsThen) {
  sdltest::writePng(sdltest::solidImage(kSide / 2, kSide, kRed), assets_ / "half.png");
  show("half.png");
  EXPECT_EQ(sdltest::pixelAt(frame(), 10, 10), kRed);

  // The file changes; the renderer still holds the picture, so nothing is read again.
  sdltest::writePng(sdltest::solidImage(kSide / 2, kSide, kBlue), assets_ / "half.png");
  EXPECT_EQ(sdltest::pixelAt(frame(), 10, 10), kRed);

  // Lost: the file is read again, so what comes back is the file's new pixels, not a copy.
  sdl_->picturesLost();
  const engine::PixelImage after = frame();
  EXPECT_EQ(sdltest::pixelAt(after, 10, 10), kBlue);
  EXPECT_EQ(sdltest::pixelAt(after, kSide / 2 + 2, 2), kMagenta);
}

TEST_F(LostPictures, AFileGoneBadMeanwhileComesBackAsTheStandInOfTheSameSize) {
  sdltest::writePng(sdltest::solidImage(kSide / 2, kSide, kRed), assets_ / "half.png");
  show("half.png");
  EXPECT_EQ(sdltest::pixelAt(frame(), 10, 10), kRed);

  std::filesystem::resize_file(assets_ / "half.png", 20);
  sdl_->picturesLost();
  const engine::PixelImage after = frame();
  // The checks stretched over the picture's place: its top-left cell is magenta.
  EXPECT_EQ(sdltest::pixelAt(after, 1, 1), kMagenta);
  EXPECT_EQ(sdltest::pixelAt(after, kSide / 2 - 1, 1), (engine::Color4{255, 255, 255, 255}));
}

TEST_F(LostPictures, APictureDrawnAtRunTimeComesBackAsDrawnNotAsTheStandIn) {
  const engine::PictureDrawing drawing = sdltest::solidDrawing(kSide / 2, kSide, kRed);
  auto picture = engine::RenderPicture::create(kSide / 2, kSide);
  ASSERT_TRUE(picture && drawing(*picture));
  auto drawn = engine::Sprite::createWithTexture(picture->texture(1.0f, drawing), "drawn");
  ASSERT_TRUE(drawn);
  drawn->setAnchorPoint({0, 0});
  auto scene = engine::Scene::create();
  scene->addChild(drawn);
  engine::Stage::instance().runWithScene(scene);
  EXPECT_EQ(sdltest::pixelAt(frame(), 10, 10), kRed);

  sdl_->picturesLost();
  const engine::PixelImage after = frame();
  EXPECT_EQ(sdltest::pixelAt(after, 10, 10), kRed);
  EXPECT_EQ(sdltest::pixelAt(after, 1, 1), kRed);
}

}  // namespace

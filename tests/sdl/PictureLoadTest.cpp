// Pictures loaded by name through the texture cache on the headless device: a file's pixels as
// drawn, missing and broken files, and the 2x pictures of a dense view.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/TextureCache.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

constexpr engine::Color4 kRed{255, 0, 0, 255};
constexpr engine::Color4 kMagenta{255, 0, 255, 255};

class SdlPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Stage& stage = engine::Stage::instance();
    stage.reset();
    std::string error;
    auto device = engine::sdl::createHeadlessDevice(128, 128, error);
    ASSERT_NE(device, nullptr) << error;
    stage.setRenderDevice(std::move(device));
    stage.view().setFrameSize({128, 128});
    stage.view().setDesignSize({128, 128});
    assets_ = sdltest::freshFolder("pictures");
    stage.files().setStorage(engine::posix::createStorage());
    stage.files().setAssetsDirectory(assets_.string());
    stage.trace().setSink([this](const std::string& line) { trace_.push_back(line); });
  }
  void TearDown() override { engine::Stage::instance().reset(); }

  int logLinesNaming(const std::string& file) const {
    int count = 0;
    for (const std::string& line : trace_) {
      if (line.find(" log ") != std::string::npos && line.find(file) != std::string::npos) {
        ++count;
      }
    }
    return count;
  }

  std::filesystem::path assets_;
  std::vector<std::string> trace_;
};

TEST_F(SdlPictures, MissingOrBrokenPictureGivesThePlaceholderAndOneLogLine) {
  std::ofstream(assets_ / "corrupt.png", std::ios::binary) << "\x89PNG\r\n\x1a\n garbage";
  std::ofstream(assets_ / "notapng.png", std::ios::binary) << "just some text";
  auto huge = sdltest::pngBytes(sdltest::solidImage(16, 16, kRed));
  huge[17] = 0x01;  // the header now claims 65552 pixels of width
  std::ofstream(assets_ / "huge.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(huge.data()), std::streamsize(huge.size()));

  for (const std::string file : {"missing.png", "corrupt.png", "notapng.png", "huge.png"}) {
    SCOPED_TRACE(file);
    engine::TextureCache& cache = engine::Stage::instance().textures();
    auto first = cache.get(file);
    auto again = cache.get(file);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isPlaceholder());
    EXPECT_EQ(first->size(), (engine::Size{64, 64}));
    EXPECT_EQ(again, first);
    EXPECT_EQ(logLinesNaming(file), 1);
  }
}

TEST_F(SdlPictures, SpriteOfAMissingPictureShowsTheChecker) {
  engine::Stage& stage = engine::Stage::instance();
  auto scene = engine::Scene::create();
  auto sprite = engine::Sprite::create("nowhere.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->contentSize(), (engine::Size{64, 64}));
  sprite->setPosition(64, 64);
  scene->addChild(sprite);
  stage.runWithScene(scene);
  stage.step(1.0f / 60);
  stage.draw();
  const engine::PixelImage view = stage.renderDevice()->readViewPixels();
  ASSERT_EQ(view.width, 128);
  // The sprite covers 32..96 on both axes; its top-left cell is magenta.
  EXPECT_EQ(sdltest::pixelAt(view, 35, 35), kMagenta);
  EXPECT_EQ(sdltest::pixelAt(view, 43, 35), (engine::Color4{255, 255, 255, 255}));
  EXPECT_EQ(logLinesNaming("nowhere.png"), 1);
}

TEST_F(SdlPictures, APictureFileIsDrawnWithExactlyItsOwnPixels) {
  engine::Stage& stage = engine::Stage::instance();
  const engine::PixelImage noise = sdltest::noiseImage(128, 128, 7, sdltest::NoiseAlpha::Opaque);
  sdltest::writePng(noise, assets_ / "noise.png");
  auto scene = engine::Scene::create();
  auto sprite = engine::Sprite::create("noise.png");
  ASSERT_NE(sprite, nullptr);
  sprite->setPosition(64, 64);
  scene->addChild(sprite);
  stage.runWithScene(scene);
  stage.step(1.0f / 60);
  stage.draw();
  EXPECT_EQ(stage.renderDevice()->readViewPixels().rgba, noise.rgba);
  EXPECT_EQ(logLinesNaming("noise.png"), 0);
}

TEST_F(SdlPictures, DenseViewPrefersThe2xPictureAtHalfItsPixels) {
  engine::Stage& stage = engine::Stage::instance();
  sdltest::writePng(sdltest::solidImage(20, 10, kRed), assets_ / "both.png");
  sdltest::writePng(sdltest::solidImage(40, 20, kRed), assets_ / "2x" / "both.png");
  sdltest::writePng(sdltest::solidImage(30, 12, kRed), assets_ / "plain.png");
  stage.files().setPictureDensity(2);

  auto both = stage.textures().get("both.png");
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->size(), (engine::Size{20, 10}));
  EXPECT_EQ(both->pixelWidth(), 40);

  // Without a 2x version the ordinary picture is used at its own size.
  auto plain = stage.textures().get("plain.png");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->isPlaceholder());
  EXPECT_EQ(plain->size(), (engine::Size{30, 12}));

  auto sprite = engine::Sprite::create("both.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->contentSize(), (engine::Size{20, 10}));
}

}  // namespace

// Pictures by name through the texture cache: the device is handed decoded pixels when it draws
// one, read from the file then, each kind of fault gives the placeholder and one log line saying
// what is wrong with which file, and a scene change keeps no picture the new scene does not use.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/PngCodec.h"
#include "engine/TextureCache.h"

namespace enginetest {
namespace {

using Lines = std::vector<std::string>;

class TextureCacheTest : public StageTest {
 protected:
  FakeDevice& device() { return static_cast<FakeDevice&>(*stage().renderDevice()); }
};

engine::PixelImage numbered(int width, int height) {
  engine::PixelImage image{width, height,
                           std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = std::uint8_t(i * 7 + 1);
  return image;
}

TEST_F(TextureCacheTest, TheDeviceIsHandedTheDecodedPixelsAndTheCoreSetsTheDensity) {
  const engine::PixelImage plain = numbered(3, 2);
  const engine::PixelImage sharp = numbered(6, 4);
  assets.write("pips.png", *engine::encodePng(plain));
  assets.write("2x/pips.png", *engine::encodePng(sharp));

  auto texture = stage().textures().get("pips.png");
  device().drawTexture(*texture, engine::Affine::identity(), {255, 255, 255, 255}, {});
  ASSERT_EQ(device().uploaded.size(), 1u);
  EXPECT_EQ(device().uploaded[0].width, 3);
  EXPECT_EQ(device().uploaded[0].rgba, plain.rgba);
  EXPECT_EQ(texture->density(), 1.0f);
  EXPECT_EQ(texture->size(), (engine::Size{3, 2}));

  stage().textures().clear();
  stage().files().setPictureDensity(2);
  texture = stage().textures().get("pips.png");
  device().drawTexture(*texture, engine::Affine::identity(), {255, 255, 255, 255}, {});
  ASSERT_EQ(device().uploaded.size(), 2u);
  EXPECT_EQ(device().uploaded[1].rgba, sharp.rgba);
  EXPECT_EQ(texture->density(), 2.0f);
  EXPECT_EQ(texture->size(), (engine::Size{3, 2}));
  EXPECT_TRUE(traced("log").empty());
}

TEST_F(TextureCacheTest, EachFaultGivesThePlaceholderAndOneLogLineNamingTheFile) {
  const std::vector<std::uint8_t> valid = *engine::encodePng(numbered(4, 4));
  std::vector<std::uint8_t> damaged = valid;
  damaged[damaged.size() - 13] ^= 1;  // the data chunk's checksum
  assets.write("text.png", std::string("not a picture"));
  assets.write("huge.png", pngHeader(100000, 10));
  assets.write("vast.png", pngHeader(8192, 8192));
  assets.write("cut.png", std::vector<std::uint8_t>(valid.begin(), valid.end() - 12));
  assets.write("damaged.png", damaged);
  assets.write("big.png", std::vector<std::uint8_t>(engine::TextureCache::kMaxFileBytes + 1));
  const std::pair<const char*, const char*> cases[] = {
      {"gone.png", "picture gone.png not found"},
      {"text.png", "picture text.png is not a PNG"},
      {"huge.png", "picture huge.png is 100000x10 pixels; the limit is 8192 on a side"},
      {"vast.png", "picture vast.png is 8192x8192 pixels; the limit is 8388608 pixels"},
      {"cut.png", "picture cut.png is cut short"},
      {"damaged.png", "picture damaged.png has a damaged IDAT chunk (wrong checksum)"},
      {"big.png", "picture big.png cannot be read or is over 32 MiB"},
  };
  for (const auto& [name, line] : cases) {
    SCOPED_TRACE(name);
    traceLines.clear();
    auto first = stage().textures().get(name);
    auto again = stage().textures().get(name);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isPlaceholder());
    EXPECT_EQ(again, first);
    EXPECT_EQ(traced("log"), (Lines{line}));
  }
  EXPECT_TRUE(device().uploaded.empty());
}

TEST_F(TextureCacheTest, ABroken2xPictureFallsBackToThePlainOneAndAMissingOneSaysNothing) {
  const std::vector<std::uint8_t> sharp = pngPicture(80, 120);
  assets.write("2x/foot.png", std::vector<std::uint8_t>(sharp.begin(), sharp.begin() + 40));
  stage().files().setPictureDensity(2);

  auto foot = stage().textures().get("foot.png");
  EXPECT_FALSE(foot->isPlaceholder());
  EXPECT_EQ(foot->pixelWidth(), 40);
  EXPECT_EQ(foot->density(), 1.0f);
  auto button = stage().textures().get("button.png");
  EXPECT_EQ(button->density(), 1.0f);
  EXPECT_EQ(traced("log"), (Lines{"picture 2x/foot.png is cut short"}));
}

TEST_F(TextureCacheTest, NoPixelsAreHeldUntilADrawAndThenTheyComeFromTheFileAsItIsThen) {
  assets.write("pips.png", *engine::encodePng(numbered(3, 2)));
  auto texture = stage().textures().get("pips.png");
  EXPECT_TRUE(device().uploaded.empty());
  EXPECT_EQ(texture->size(), (engine::Size{3, 2}));

  // Whatever was read when it was asked for is not kept: the draw reads the file again.
  const engine::PixelImage later = numbered(4, 4);
  assets.write("pips.png", *engine::encodePng(later));
  device().drawTexture(*texture, engine::Affine::identity(), {255, 255, 255, 255}, {});
  device().drawTexture(*texture, engine::Affine::identity(), {255, 255, 255, 255}, {});
  ASSERT_EQ(device().uploaded.size(), 1u);
  EXPECT_EQ(device().uploaded[0].rgba, later.rgba);
  EXPECT_EQ(texture->pixelsFromSource().rgba, later.rgba);

  // A file that went bad since gives no pixels (the device draws its stand-in) and a log line.
  assets.write("pips.png", std::string("not a picture"));
  EXPECT_TRUE(texture->pixelsFromSource().rgba.empty());
  EXPECT_EQ(traced("log"), (Lines{"picture pips.png is not a PNG"}));
}

TEST_F(TextureCacheTest, ASceneChangeReleasesThePicturesOnlyTheSceneLeftBehindUsed) {
  engine::Layer* layer = nullptr;
  auto first = sceneWithLayer(&layer);
  layer->addChild(engine::Sprite::create("board.png"));
  layer->addChild(engine::Sprite::create("foot.png"));
  stage().runWithScene(first);
  first.reset();
  const engine::Texture* foot = stage().textures().get("foot.png").get();

  auto second = sceneWithLayer(&layer);
  layer->addChild(engine::Sprite::create("foot.png"));
  layer->addChild(engine::Sprite::create("button.png"));
  stage().replaceScene(second);
  second.reset();
  steps(1);
  // Only the new scene's pictures are held; the one both use is the same picture.
  EXPECT_EQ(stage().textures().bytes(), std::size_t(40 * 60 + 100 * 40) * 4);
  EXPECT_EQ(stage().textures().get("foot.png").get(), foot);
}

}  // namespace
}  // namespace enginetest

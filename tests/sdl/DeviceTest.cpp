// The headless drawing device on its own: placeholder, tint and opacity, blending, render
// targets and density.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "TestPictures.h"
#include "engine/PngCodec.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using engine::Affine;
using engine::BlendFunc;
using engine::Color4;
using sdltest::near;
using sdltest::pixelAt;

constexpr Color4 kBlack{0, 0, 0, 255};
constexpr Color4 kWhite{255, 255, 255, 255};
constexpr Color4 kRed{255, 0, 0, 255};
constexpr Color4 kBlue{0, 0, 255, 255};
constexpr Color4 kMagenta{255, 0, 255, 255};

class SdlDevice : public ::testing::Test {
 protected:
  void SetUp() override { engine::Stage::instance().reset(); }
  void TearDown() override { engine::Stage::instance().reset(); }

  // A headless view of `width` x `height` pixels showing a design space of the same size.
  engine::RenderDevice& openView(int width, int height) {
    std::string error;
    auto device = engine::sdl::createHeadlessDevice(width, height, error);
    EXPECT_NE(device, nullptr) << error;
    engine::Stage& stage = engine::Stage::instance();
    stage.setRenderDevice(std::move(device));
    stage.view().setFrameSize({float(width), float(height)});
    stage.view().setDesignSize({float(width), float(height)});
    return *stage.renderDevice();
  }
};

TEST_F(SdlDevice, PlaceholderIsAFixedSizeMagentaAndWhiteChecker) {
  engine::RenderDevice& device = openView(64, 64);
  auto placeholder = device.createPlaceholder();
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->isPlaceholder());
  EXPECT_EQ(placeholder->size(), (engine::Size{64, 64}));

  device.beginFrame(kBlack);
  device.drawTexture(*placeholder, Affine::identity(), kWhite, {});
  const engine::PixelImage view = device.readViewPixels();
  ASSERT_EQ(view.width, 64);
  EXPECT_EQ(pixelAt(view, 3, 3), kMagenta);
  EXPECT_EQ(pixelAt(view, 11, 3), kWhite);
  EXPECT_EQ(pixelAt(view, 3, 11), kWhite);
  EXPECT_EQ(pixelAt(view, 60, 60), kMagenta);
}

struct ColourCase {
  const char* name;
  Color4 picture;
  Color4 tintAndOpacity;
  BlendFunc blend;
  Color4 background;
  Color4 expected;
};

const ColourCase kColourCases[] = {
    {"tint", kWhite, {255, 0, 0, 255}, {770, 771}, kBlack, {255, 0, 0, 255}},
    {"halfOpacity", kWhite, {255, 255, 255, 128}, {770, 771}, kBlack, {128, 128, 128, 255}},
    {"tintAndOpacityOverColour", kWhite, {0, 255, 0, 128}, {770, 771}, kBlue, {0, 128, 127, 255}},
    {"pictureAlphaTimesOpacity",
     {255, 255, 255, 128},
     {255, 255, 255, 128},
     {770, 771},
     kBlack,
     {64, 64, 64, 255}},
    {"additive", {100, 100, 100, 255}, kWhite, {770, 1}, {100, 50, 0, 255}, {200, 150, 100, 255}},
    {"additiveOneOne",
     {100, 100, 100, 255},
     kWhite,
     {1, 1},
     {100, 50, 0, 255},
     {200, 150, 100, 255}},
    {"additiveHalfOpacity",
     {200, 200, 200, 255},
     {255, 255, 255, 128},
     {770, 1},
     kBlack,
     {100, 100, 100, 255}},
    {"multiply",
     {128, 255, 255, 255},
     kWhite,
     {0x306, 0},
     {200, 200, 200, 255},
     {100, 200, 200, 255}},
    {"unusualFactorsFallBackToAlphaBlending",
     kWhite,
     {255, 255, 255, 128},
     {0x304, 0x305},
     kBlack,
     {128, 128, 128, 255}},
    {"premultipliedTreatedAsStraight",
     kWhite,
     {255, 255, 255, 128},
     {1, 771},
     kBlack,
     {128, 128, 128, 255}},
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

class SdlDeviceColours : public SdlDevice,
                         public ::testing::WithParamInterface<std::tuple<ColourCase, bool>> {};

TEST_P(SdlDeviceColours, TintOpacityAndBlendReachThePixels) {
  const auto& [c, skewed] = GetParam();
  engine::RenderDevice& device = openView(32, 32);
  auto picture = device.createTextureFromPixels(sdltest::solidImage(16, 16, c.picture));
  ASSERT_NE(picture, nullptr);
  // A skewed transform goes through the triangle path, a plain one through the copy.
  const Affine toDesign = skewed ? Affine{1, 0, 0.5f, 1, 4, 4} : Affine::translation(8, 8);
  device.beginFrame(c.background);
  device.drawTexture(*picture, toDesign, c.tintAndOpacity, c.blend);
  const engine::Vec2 centre = toDesign.apply({8, 8});
  const engine::PixelImage view = device.readViewPixels();
  const Color4 got = pixelAt(view, int(centre.x), 32 - int(centre.y));
  EXPECT_TRUE(near(got, c.expected, 3))
      << int(got.r) << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
}

INSTANTIATE_TEST_SUITE_P(Cases, SdlDeviceColours,
                         ::testing::Combine(::testing::ValuesIn(kColourCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Skewed" : "Plain");
                         });

TEST_F(SdlDevice, TrianglesMapDesignUnitsThroughTheViewScale) {
  engine::RenderDevice& device = openView(64, 64);
  engine::Stage::instance().view().setDesignSize({32, 32});  // two pixels per design unit
  auto picture = device.createTextureFromPixels(
      sdltest::makeImage(16, 16, [](int, int y) { return y < 8 ? kRed : kBlue; }));
  ASSERT_NE(picture, nullptr);
  // A quad over design (4..12, 4..20): view columns 8..24, rows 24..56.
  const Color4 dim{255, 255, 255, 128};
  const engine::Vertex quad[] = {
      {{4, 20}, {0, 0}, kWhite}, {{12, 20}, {1, 0}, kWhite}, {{12, 4}, {1, 1}, kWhite},
      {{4, 20}, {0, 0}, dim},    {{12, 4}, {1, 1}, dim},     {{4, 4}, {0, 1}, dim},
  };
  device.beginFrame(kBlack);
  device.drawTriangles(*picture, quad, {770, 771});
  const engine::PixelImage view = device.readViewPixels();
  EXPECT_TRUE(near(pixelAt(view, 22, 28), kRed, 40)) << "upper right triangle, top half";
  const Color4 got = pixelAt(view, 10, 52);
  EXPECT_TRUE(near(got, {0, 0, 128, 255}, 40))
      << "lower left, dimmed blue: " << int(got.r) << "," << int(got.g) << "," << int(got.b);
  EXPECT_EQ(pixelAt(view, 4, 28), kBlack);
  EXPECT_EQ(pixelAt(view, 28, 28), kBlack);
  EXPECT_EQ(pixelAt(view, 16, 20), kBlack);
  EXPECT_EQ(pixelAt(view, 16, 60), kBlack);
}

TEST_F(SdlDevice, RenderTargetIsDrawnOneToOneUprightAndReadsBack) {
  engine::RenderDevice& device = openView(64, 64);
  // Top two rows red, bottom two blue.
  auto picture = device.createTextureFromPixels(
      sdltest::makeImage(8, 4, [](int, int y) { return y < 2 ? kRed : kBlue; }));
  ASSERT_NE(picture, nullptr);
  auto target = device.createRenderTarget(32, 16);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->pixelWidth(), 32);
  EXPECT_EQ(target->pixelHeight(), 16);

  device.beginFrame(kBlack);
  device.beginTarget(*target);
  // Design (2..10, 3..7) is pixel columns 2..9 and rows 9..12 of the 16-row target.
  device.drawTexture(*picture, Affine::translation(2, 3), kWhite, {});
  device.endTarget();
  device.drawTexture(*picture, Affine::identity(), kWhite, {});

  const engine::PixelImage pixels = device.readPixels(*target);
  ASSERT_EQ(pixels.width, 32);
  ASSERT_EQ(pixels.height, 16);
  EXPECT_EQ(pixelAt(pixels, 5, 9), kRed);
  EXPECT_EQ(pixelAt(pixels, 5, 12), kBlue);
  EXPECT_EQ(pixelAt(pixels, 20, 2).a, 0) << "a render target starts transparent";

  // The view got only the second drawing, in its bottom-left corner.
  const engine::PixelImage view = device.readViewPixels();
  EXPECT_EQ(pixelAt(view, 5, 9), kBlack);
  EXPECT_EQ(pixelAt(view, 5, 60), kRed);
  EXPECT_EQ(pixelAt(view, 5, 63), kBlue);

  // Encoded as a PNG with its transparency, read back by SDL2_image, a decoder apart from the
  // engine's.
  const auto png = engine::encodePng(pixels);
  ASSERT_TRUE(png);
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png->data(), int(png->size())), 1);
  ASSERT_NE(loaded, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(rgba, nullptr);
  ASSERT_EQ(rgba->w, 32);
  ASSERT_EQ(rgba->h, 16);
  engine::PixelImage reread{32, 16, std::vector<std::uint8_t>(32 * 16 * 4)};
  for (int y = 0; y < 16; ++y) {
    std::memcpy(&reread.rgba[y * 32 * 4],
                static_cast<std::uint8_t*>(rgba->pixels) + y * rgba->pitch, 32 * 4);
  }
  SDL_FreeSurface(rgba);
  EXPECT_EQ(reread.rgba, pixels.rgba);
}

TEST_F(SdlDevice, DensityTwoPictureCountsHalfItsPixels) {
  engine::RenderDevice& device = openView(64, 64);
  const auto pixels = sdltest::solidImage(40, 20, kRed);
  auto normal = device.createTextureFromPixels(pixels);
  auto dense = device.createTextureFromPixels(pixels);
  ASSERT_NE(normal, nullptr);
  ASSERT_NE(dense, nullptr);
  dense->setDensity(2);
  EXPECT_EQ(normal->size(), (engine::Size{40, 20}));
  EXPECT_EQ(dense->size(), (engine::Size{20, 10}));
  EXPECT_EQ(dense->pixelWidth(), 40);
  EXPECT_EQ(dense->pixelHeight(), 20);
  EXPECT_FALSE(dense->isPlaceholder());

  // Drawn 1:1 in design units it covers 20 x 10 pixels.
  device.beginFrame(kBlack);
  device.drawTexture(*dense, Affine::identity(), kWhite, {});
  const engine::PixelImage view = device.readViewPixels();
  EXPECT_EQ(pixelAt(view, 18, 63 - 8), kRed);
  EXPECT_EQ(pixelAt(view, 22, 63 - 8), kBlack);
  EXPECT_EQ(pixelAt(view, 18, 63 - 12), kBlack);
}

TEST_F(SdlDevice, HeadlessDeviceRefusesAnImpossibleSize) {
  std::string error;
  EXPECT_EQ(engine::sdl::createHeadlessDevice(0, 10, error), nullptr);
  EXPECT_NE(error, "");
}

}  // namespace

// Opaque pictures are copied without blending: every pixel must come out as the blended draw
// gives it, in the headless canvas and in a window's own pixel format.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "SdlRenderDevice.h"
#include "TestPictures.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using engine::Affine;
using engine::Color4;
using engine::PixelImage;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr Color4 kClear{10, 20, 30, 255};

// Noise in every channel; alpha too unless `opaque`.
PixelImage noise(int width, int height, unsigned seed, bool opaque) {
  return sdltest::noiseImage(width, height, seed,
                             opaque ? sdltest::NoiseAlpha::Opaque : sdltest::NoiseAlpha::Any);
}

struct DrawCase {
  const char* name;
  float x, y;  ///< Lower-left corner, design units (= pixels here).
  float scale;
  Color4 tint;                  ///< Tint and opacity.
  int width = 20, height = 16;  ///< Of the opaque picture.
  bool onBackdrop = true;       ///< Else it is the frame's first draw.
};

const DrawCase kCases[] = {
    {"whole pixels", 5, 7, 1, {255, 255, 255, 255}},
    {"fractional position", 3.6f, 5.3f, 1, {255, 255, 255, 255}},
    {"cut by the edges", -4.5f, 40.7f, 1, {255, 255, 255, 255}},
    {"tinted", 10.2f, 3.9f, 1, {200, 150, 100, 255}},
    {"translucent (blended)", 8, 8, 1, {255, 255, 255, 200}},
    {"scaled (blended)", 6.5f, 2.25f, 1.5f, {255, 255, 255, 255}},
    {"first draw, covering the view", 0, 0, 1, {255, 255, 255, 255}, kWidth, kHeight, false},
    {"first draw, all but one row", 0, 1, 1, {255, 255, 255, 255}, kWidth, kHeight, false},
};

const PixelImage& backdrop() {
  static const PixelImage image = noise(kWidth, kHeight, 1, false);
  return image;
}
PixelImage picture(const DrawCase& c) {
  return noise(c.width, c.height, 2, true);
}

SDL_Texture* rawTexture(SDL_Renderer* renderer, const PixelImage& image) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

// The frame as plain blended SDL draws give it, on a canvas of `format`.
PixelImage blendedReference(Uint32 format, const DrawCase& c) {
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  SDL_Texture* back = rawTexture(renderer, backdrop());
  SDL_Texture* front = rawTexture(renderer, picture(c));
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, kClear.r, kClear.g, kClear.b, kClear.a);
  SDL_RenderClear(renderer);
  if (c.onBackdrop) SDL_RenderCopy(renderer, back, nullptr, nullptr);
  const float w = c.width * c.scale;
  const float h = c.height * c.scale;
  const SDL_FRect where{c.x, kHeight - c.y - h, w, h};
  SDL_SetTextureColorMod(front, c.tint.r, c.tint.g, c.tint.b);
  SDL_SetTextureAlphaMod(front, c.tint.a);
  SDL_RenderCopyF(renderer, front, nullptr, &where);
  PixelImage image{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4)};
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), kWidth * 4);
  SDL_DestroyTexture(front);
  SDL_DestroyTexture(back);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(canvas);
  return image;
}

PixelImage engineFrame(const DrawCase& c) {
  engine::RenderDevice& device = *engine::Stage::instance().renderDevice();
  auto back = device.createTextureFromPixels(backdrop());
  auto front = device.createTextureFromPixels(picture(c));
  device.beginFrame(kClear);
  if (c.onBackdrop) device.drawTexture(*back, Affine::identity(), {255, 255, 255, 255}, {});
  device.drawTexture(*front, Affine::translation(c.x, c.y) * Affine::scaling(c.scale, c.scale),
                     c.tint, {});
  PixelImage image = device.readViewPixels();
  device.endFrame();
  return image;
}

// The first differing pixel, or "" when the frames are the same.
std::string firstDifference(const PixelImage& got, const PixelImage& expected) {
  if (got.width != expected.width || got.height != expected.height) return "sizes differ";
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      const Color4 a = sdltest::pixelAt(got, x, y);
      const Color4 b = sdltest::pixelAt(expected, x, y);
      if (a != b) {
        return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a.r) +
               "," + std::to_string(a.g) + "," + std::to_string(a.b) + "," + std::to_string(a.a) +
               " instead of " + std::to_string(b.r) + "," + std::to_string(b.g) + "," +
               std::to_string(b.b) + "," + std::to_string(b.a);
      }
    }
  }
  return "";
}

class OpaqueDraw : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    engine::Stage& stage = engine::Stage::instance();
    stage.reset();
    std::string error;
    if (GetParam()) {
      window_ = engine::sdl::Window::open({kWidth, kHeight, false, "test"}, error);
      ASSERT_NE(window_, nullptr) << error;
      const auto* device = dynamic_cast<engine::sdl::SdlRenderDevice*>(stage.renderDevice());
      ASSERT_NE(device, nullptr);
      format_ = SDL_GetWindowPixelFormat(device->context().window);
    } else {
      auto device = engine::sdl::createHeadlessDevice(kWidth, kHeight, error);
      ASSERT_NE(device, nullptr) << error;
      stage.setRenderDevice(std::move(device));
      stage.view().setFrameSize({kWidth, kHeight});
      format_ = SDL_PIXELFORMAT_ARGB8888;
    }
    stage.view().setDesignSize({kWidth, kHeight});
  }
  void TearDown() override {
    engine::Stage::instance().reset();
    window_.reset();
  }

  std::unique_ptr<engine::sdl::Window> window_;
  Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
};

TEST_P(OpaqueDraw, GivesTheSamePixelsAsBlending) {
  for (const DrawCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(firstDifference(engineFrame(c), blendedReference(format_, c)), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Views, OpaqueDraw, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Window" : "Headless"; });

}  // namespace

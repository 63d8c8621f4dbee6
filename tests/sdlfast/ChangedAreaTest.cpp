// A window on the software renderer draws again only what changed since the last frame. Every
// frame must come out exactly as the same frame drawn whole, whatever moved, turned, faded,
// appeared or went; what did not change is left alone until the window loses it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SdlRenderDevice.h"
#include "TestPictures.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using engine::Affine;
using engine::Color4;
using engine::PixelImage;

constexpr int kWidth = 96;
constexpr int kHeight = 72;
constexpr Color4 kWhite{255, 255, 255, 255};
constexpr Color4 kClear{10, 20, 30, 255};

PixelImage noise(int width, int height, unsigned seed, bool opaque) {
  return sdltest::noiseImage(width, height, seed,
                             opaque ? sdltest::NoiseAlpha::Opaque : sdltest::NoiseAlpha::Mixed);
}

engine::RenderDevice& device() {
  return *engine::Stage::instance().renderDevice();
}

class WindowView : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Stage& stage = engine::Stage::instance();
    stage.reset();
    std::string error;
    window_ = engine::sdl::Window::open({kWidth, kHeight, false, "test"}, error);
    ASSERT_NE(window_, nullptr) << error;
    sdlDevice_ = dynamic_cast<engine::sdl::SdlRenderDevice*>(stage.renderDevice());
    ASSERT_NE(sdlDevice_, nullptr);
    stage.view().setDesignSize({kWidth, kHeight});
  }
  void TearDown() override {
    engine::Stage::instance().reset();
    window_.reset();
  }

  SDL_Surface* windowSurface() const { return SDL_GetWindowSurface(sdlDevice_->context().window); }
  // Writes a colour the frame never draws straight into the window's pixels.
  void scribble(int x, int y) const {
    SDL_Surface* surface = windowSurface();
    static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] =
        SDL_MapRGB(surface->format, 1, 254, 3);
  }
  bool scribbled(int x, int y) const {
    return sdltest::pixelAt(device().readViewPixels(), x, y) == Color4{1, 254, 3, 255};
  }

  std::unique_ptr<engine::sdl::Window> window_;
  engine::sdl::SdlRenderDevice* sdlDevice_ = nullptr;
};

// The pictures of one run, made afresh so that each run starts from the same history.
struct Pictures {
  std::shared_ptr<engine::Texture> backdrop, mover, other, opaqueTile;
  Pictures()
      : backdrop(device().createTextureFromPixels(noise(kWidth, kHeight, 1, true))),
        mover(device().createTextureFromPixels(noise(20, 14, 2, false))),
        other(device().createTextureFromPixels(noise(18, 18, 3, false))),
        opaqueTile(device().createTextureFromPixels(noise(12, 10, 4, true))) {}
};

Affine at(float x, float y) {
  return Affine::translation(x, y);
}

// Frame `f` of a scene in which something of every kind changes at some time.
void drawFrame(const Pictures& p, int f, bool withBackdrop) {
  engine::RenderDevice& d = device();
  d.beginFrame(kClear);
  if (withBackdrop) d.drawTexture(*p.backdrop, Affine::identity(), kWhite, {});
  d.drawTexture(*p.opaqueTile, at(40, 30), kWhite, {});
  // Still pictures, turned and scaled, that the mover below crosses: the area it changes cuts
  // through them.
  d.drawTexture(*p.other, at(14, 30) * Affine::rotationClockwise(30), kWhite, {});
  d.drawTexture(*p.other, at(4, 44) * Affine::rotationClockwise(90), kWhite, {});
  d.drawTexture(*p.other, at(16, 46) * Affine::scaling(1.3f, 1.3f), kWhite, {});
  d.drawTexture(*p.other, at(8, 36) * Affine::rotationClockwise(60) * Affine::scaling(1.2f, 1.2f),
                kWhite, {});
  d.drawTexture(*p.other, at(12, 33) * Affine::rotationClockwise(180) * Affine::scaling(1.2f, 1.2f),
                kWhite, {});
  // A third of a pixel a frame: lands on a new whole pixel every few frames.
  d.drawTexture(*p.mover, at(5 + f * 0.34f, 40.5f), kWhite, {});
  // Pulses in size.
  const float pulse = 1.0f + 0.08f * std::sin(f * 0.7f);
  d.drawTexture(*p.other, at(60, 8) * Affine::scaling(pulse, pulse), kWhite, {});
  // Turns, then stands still.
  const float turn = f < 12 ? f * 11.0f : 132.0f;
  d.drawTexture(*p.mover, at(70, 45) * Affine::rotationClockwise(turn), kWhite, {});
  // Turned, sliding by a fraction of a pixel.
  d.drawTexture(*p.other, at(50 + f * 0.3f, 30.2f) * Affine::rotationClockwise(30), kWhite, {});
  // Skewed: drawn as two triangles.
  const Affine skew{1, 0, 0.4f, 1, 0, 0};
  d.drawTexture(*p.other, at(20 + (f % 7), 5) * skew, kWhite, {});
  // A steady tint, a fade, another steady tint.
  const std::uint8_t alpha = f < 10   ? 254
                             : f < 16 ? static_cast<std::uint8_t>(254 - (f - 9) * 20)
                                      : 120;
  d.drawTexture(*p.other, at(30, 50), {200, 255, 160, alpha}, {});
  // Comes for a while, then goes.
  if (f >= 20 && f < 30) d.drawTexture(*p.other, at(8, 10), kWhite, {});
  // Swaps its picture.
  d.drawTexture(f < 25 ? *p.mover : *p.other, at(48, 52), kWhite, {});
  // A picture of part of the scene made in the middle of the frame, as Share makes one.
  if (f == 15 || f == 16) {
    auto target = d.createRenderTarget(24, 24);
    d.beginTarget(*target);
    d.drawTexture(*p.other, at(2, 2), kWhite, {});
    d.endTarget();
  }
  // Partly outside the view, sliding in.
  d.drawTexture(*p.mover, at(-10 + f * 0.5f, -6), kWhite, {});
  // Additive triangles, as a particle effect draws them.
  const float x = 10 + f * 1.3f;
  const std::vector<engine::Vertex> triangles{
      {{x, 20}, {0, 0}, {255, 200, 100, 180}},
      {{x + 9, 20}, {1, 0}, {255, 200, 100, 180}},
      {{x, 29}, {0, 1}, {255, 200, 100, 180}},
  };
  d.drawTriangles(*p.mover, triangles, {770, 1});
  d.endFrame();
}

std::vector<PixelImage> run(engine::sdl::SdlRenderDevice& sdl, bool wholeEveryFrame,
                            bool withBackdrop) {
  const Pictures pictures;
  std::vector<PixelImage> frames;
  sdl.redrawWholeView();
  for (int f = 0; f < 40; ++f) {
    if (wholeEveryFrame) sdl.redrawWholeView();
    drawFrame(pictures, f, withBackdrop);
    frames.push_back(device().readViewPixels());
  }
  return frames;
}

std::string firstDifference(const PixelImage& got, const PixelImage& expected) {
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      if (sdltest::pixelAt(got, x, y) != sdltest::pixelAt(expected, x, y)) {
        return "at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "";
}

TEST_F(WindowView, EveryFrameComesOutAsTheSameFrameDrawnWhole) {
  for (const bool withBackdrop : {true, false}) {
    SCOPED_TRACE(withBackdrop ? "over a backdrop" : "over the clear colour");
    const std::vector<PixelImage> byChanges = run(*sdlDevice_, false, withBackdrop);
    const std::vector<PixelImage> whole = run(*sdlDevice_, true, withBackdrop);
    for (std::size_t f = 0; f < whole.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      ASSERT_EQ(byChanges[f].width, kWidth);
      EXPECT_EQ(firstDifference(byChanges[f], whole[f]), "");
    }
  }
}

TEST_F(WindowView, LeavesWhatDidNotChangeUntilTheWindowLosesIt) {
  const Pictures pictures;
  // A picture moving along the bottom edge over the backdrop.
  const auto frame = [&](float x) {
    device().beginFrame(kClear);
    device().drawTexture(*pictures.backdrop, Affine::identity(), kWhite, {});
    device().drawTexture(*pictures.mover, at(x, 0), kWhite, {});
    device().endFrame();
  };
  sdlDevice_->redrawWholeView();
  frame(0);
  scribble(kWidth - 2, 2);
  scribble(2, kHeight - 2);
  frame(3);
  EXPECT_TRUE(scribbled(kWidth - 2, 2));
  EXPECT_FALSE(scribbled(2, kHeight - 2));
  sdlDevice_->redrawWholeView();
  frame(3);
  EXPECT_FALSE(scribbled(kWidth - 2, 2));
}

// A picture covering the view.
class Backdrop : public engine::Node {
 public:
  explicit Backdrop(std::shared_ptr<engine::Texture> texture) : texture_(std::move(texture)) {}
  void draw(engine::RenderDevice& d, const Affine& world, float) override {
    d.drawTexture(*texture_, world, kWhite, {});
  }

 private:
  std::shared_ptr<engine::Texture> texture_;
};

class QuietApp : public engine::Application {
 public:
  engine::ApplicationNames names() const override { return {"Quiet", "quiet"}; }
  bool launched() override { return true; }
  void enteredBackground() override {}
  void enteringForeground() override {}
};

TEST_F(WindowView, AnUncoveredWindowIsDrawnWhole) {
  auto scene = engine::Scene::create();
  scene->addChild(std::make_shared<Backdrop>(
      device().createTextureFromPixels(noise(kWidth, kHeight, 1, true))));
  engine::Stage::instance().runWithScene(scene);
  int frame = 0;
  bool keptWhileStill = false;
  bool goneOnceUncovered = false;
  scene->schedule(
      [&](float) {
        ++frame;
        if (frame == 3) scribble(3, 3);
        if (frame == 5) {
          keptWhileStill = scribbled(3, 3);
          SDL_Event event{};
          event.type = SDL_WINDOWEVENT;
          event.window.event = SDL_WINDOWEVENT_EXPOSED;
          event.window.windowID = SDL_GetWindowID(sdlDevice_->context().window);
          SDL_PushEvent(&event);
        }
        if (frame == 7) {
          goneOnceUncovered = !scribbled(3, 3);
          window_->requestQuit();
        }
      },
      0, "frames");
  QuietApp app;
  window_->run(app);
  EXPECT_TRUE(keptWhileStill);
  EXPECT_TRUE(goneOnceUncovered);
}

// The reference: the picture blended with its tint by SDL itself, on a canvas of the window's
// format.
PixelImage tintedReference(Uint32 format, const PixelImage& back, const PixelImage& front,
                           Color4 tint) {
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, format);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  const auto texture = [&](const PixelImage& image) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  };
  SDL_Texture* b = texture(back);
  SDL_Texture* f = texture(front);
  SDL_RenderCopy(renderer, b, nullptr, nullptr);
  SDL_SetTextureColorMod(f, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(f, tint.a);
  const SDL_Rect where{10, kHeight - 12 - front.height, front.width, front.height};
  SDL_RenderCopy(renderer, f, nullptr, &where);
  PixelImage image{kWidth, kHeight, std::vector<std::uint8_t>(kWidth * kHeight * 4)};
  SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), kWidth * 4);
  SDL_DestroyTexture(f);
  SDL_DestroyTexture(b);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(canvas);
  return image;
}

int largestDifference(const PixelImage& a, const PixelImage& b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    largest = std::max(largest, std::abs(int{a.rgba[i]} - int{b.rgba[i]}));
  }
  return largest;
}

TEST_F(WindowView, ATintKeptFrameAfterFrameLooksAsTheTintedBlendAndANewOneShowsAtOnce) {
  const PixelImage back = noise(kWidth, kHeight, 5, true);
  const PixelImage front = noise(30, 20, 6, false);
  auto backdrop = device().createTextureFromPixels(back);
  auto picture = device().createTextureFromPixels(front);
  const Uint32 format = SDL_GetWindowPixelFormat(sdlDevice_->context().window);
  const std::vector<Color4> tints{{255, 255, 255, 254}, {255, 255, 255, 254}, {255, 255, 255, 254},
                                  {180, 220, 255, 254}, {180, 220, 255, 254}, {255, 255, 255, 90},
                                  {255, 255, 255, 90},  {255, 255, 255, 90}};
  for (std::size_t f = 0; f < tints.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    device().beginFrame(kClear);
    device().drawTexture(*backdrop, Affine::identity(), kWhite, {});
    device().drawTexture(*picture, at(10, 12), tints[f], {});
    device().endFrame();
    // Within a level or two: the copy with the tint in it rounds otherwise than SDL's tint.
    EXPECT_LE(largestDifference(device().readViewPixels(),
                                tintedReference(format, back, front, tints[f])),
              2);
  }
}

struct SteadyCase {
  const char* name;
  Affine where;
  Color4 tint;
  bool opaque;
  int tolerance;  ///< Levels; a tint multiplied into the copy, and a turn, round otherwise.
};

// A picture drawn the same way frame after frame is drawn from a copy at its size in the view
// from the second frame on; it must look as SDL's own scaled, turned or tinted draw of the first.
TEST_F(WindowView, APictureKeptAtItsSizeLooksAsSdlDrawsItScaled) {
  const SteadyCase cases[] = {
      {"scaled up", at(10.4f, 7.7f) * Affine::scaling(1.3f, 1.3f), kWhite, false, 0},
      {"squeezed", at(3, 20.2f) * Affine::scaling(0.7f, 0.45f), kWhite, false, 0},
      {"turned and scaled",
       at(40, 30) * Affine::rotationClockwise(30) * Affine::scaling(1.2f, 0.8f), kWhite, false, 2},
      {"opaque, scaled over the view", Affine::scaling(kWidth / 30.0f, kHeight / 20.0f), kWhite,
       true, 0},
      {"opaque, scaled", at(6.5f, 2.25f) * Affine::scaling(1.5f, 1.5f), kWhite, true, 0},
      {"tinted and scaled",
       at(12, 9) * Affine::scaling(1.4f, 1.1f),
       {200, 230, 180, 230},
       false,
       2},
  };
  const auto backdrop = device().createTextureFromPixels(noise(kWidth, kHeight, 7, true));
  for (const SteadyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picture = device().createTextureFromPixels(noise(30, 20, 8, c.opaque));
    std::vector<PixelImage> frames;
    for (int f = 0; f < 4; ++f) {
      sdlDevice_->redrawWholeView();
      device().beginFrame(kClear);
      device().drawTexture(*backdrop, Affine::identity(), kWhite, {});
      device().drawTexture(*picture, c.where, c.tint, {});
      device().endFrame();
      frames.push_back(device().readViewPixels());
    }
    for (int f = 1; f < 4; ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      EXPECT_LE(largestDifference(frames[f], frames[0]), c.tolerance);
    }
  }
}

TEST_F(WindowView, ATintThatSettlesWhileDrawingAPictureOffScreenLeavesTheViewWhole) {
  const PixelImage back = noise(kWidth, kHeight, 5, true);
  const PixelImage front = noise(30, 20, 6, false);
  auto backdrop = device().createTextureFromPixels(back);
  auto picture = device().createTextureFromPixels(front);
  const Color4 first{255, 255, 255, 200};
  const Color4 second{255, 255, 255, 100};
  const auto frame = [&](Color4 inView, const Color4* offScreen) {
    device().beginFrame(kClear);
    device().drawTexture(*backdrop, Affine::identity(), kWhite, {});
    device().drawTexture(*picture, at(10, 12), inView, {});
    if (offScreen) {
      auto target = device().createRenderTarget(40, 30);
      device().beginTarget(*target);
      device().drawTexture(*picture, at(0, 0), *offScreen, {});
      device().endTarget();
    }
    device().endFrame();
  };
  // The first tint settles and gets its copy; then the second is drawn once in the view.
  frame(first, nullptr);
  frame(first, nullptr);
  frame(second, nullptr);
  // The second settles while the picture is drawn off screen, and replaces the first's copy,
  // which this frame's view still uses.
  frame(first, &second);
  const Uint32 format = SDL_GetWindowPixelFormat(sdlDevice_->context().window);
  EXPECT_LE(
      largestDifference(device().readViewPixels(), tintedReference(format, back, front, first)), 2);
}

}  // namespace

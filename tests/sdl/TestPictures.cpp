#include "TestPictures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/Node.h"
#include "engine/RenderPicture.h"
#include "engine/Stage.h"

namespace sdltest {

engine::PixelImage makeImage(int width, int height,
                             const std::function<engine::Color4(int x, int y)>& colour) {
  engine::PixelImage image{width, height, std::vector<std::uint8_t>(width * height * 4)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const engine::Color4 c = colour(x, y);
      std::uint8_t* p = &image.rgba[(y * width + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  }
  return image;
}

engine::PixelImage noiseImage(int width, int height, unsigned seed, NoiseAlpha alpha) {
  return makeImage(width, height, [&](int x, int y) {
    unsigned h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const auto byte = [h](int shift) { return static_cast<std::uint8_t>(h >> shift); };
    const std::uint8_t hashed = byte(24);
    const std::uint8_t a = alpha == NoiseAlpha::Opaque ? 255
                           : alpha == NoiseAlpha::Any  ? hashed
                           : hashed < 80               ? 0
                           : hashed < 200              ? 255
                                                       : byte(3);
    return engine::Color4{byte(0), byte(8), byte(16), a};
  });
}

engine::PixelImage solidImage(int width, int height, engine::Color4 colour) {
  return makeImage(width, height, [colour](int, int) { return colour; });
}

engine::Color4 pixelAt(const engine::PixelImage& image, int x, int y) {
  const std::uint8_t* p = &image.rgba[(y * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

bool near(engine::Color4 a, engine::Color4 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

void writePng(const engine::PixelImage& image, const std::filesystem::path& path) {
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  std::filesystem::create_directories(path.parent_path());
  EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(surface);
}

std::vector<std::uint8_t> pngBytes(const engine::PixelImage& image) {
  const std::filesystem::path path = freshFolder("png-bytes") / "picture.png";
  writePng(image, path);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path freshFolder(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ft-sdl-tests-" + std::to_string(getpid())) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

engine::PictureDrawing solidDrawing(int width, int height, engine::Color4 colour) {
  return [width, height, colour](engine::RenderPicture& picture) {
    engine::RenderDevice& device = *engine::Stage::instance().renderDevice();
    auto solid = engine::Sprite::createWithTexture(
        device.createTextureFromPixels(solidImage(width, height, colour)), "solid");
    if (!solid) return false;
    solid->setAnchorPoint({0, 0});
    picture.begin();
    picture.drawNode(*solid);
    picture.end();
    return true;
  };
}

}  // namespace sdltest

namespace {

// Removes this run's temporary pictures when the tests end.
class TemporaryFolders : public ::testing::Environment {
 public:
  void TearDown() override {
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("ft-sdl-tests-" + std::to_string(getpid())));
  }
};

[[maybe_unused]] ::testing::Environment* const kTemporaryFolders =
    ::testing::AddGlobalTestEnvironment(new TemporaryFolders);

}  // namespace

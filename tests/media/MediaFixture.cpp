#include "MediaFixture.h"

#include <cstdlib>
#include <fstream>

#include "engine/PngCodec.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace media_test {

void MediaTest::SetUp() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string pattern = (std::filesystem::temp_directory_path() / "media-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  assets_ = root_ / "assets";
  data_ = root_ / "data";
  std::filesystem::create_directories(assets_);

  engine::Stage& stage = engine::Stage::instance();
  stage.reset();
  std::string error;
  auto device = engine::sdl::createHeadlessDevice(1024, 768, error);
  ASSERT_TRUE(device) << error;
  stage.setRenderDevice(std::move(device));
  stage.view().setFrameSize({1024, 768});
  stage.view().setDesignSize({1024, 768});
  stage.files().setStorage(engine::posix::createStorage());
  stage.files().setAssetsDirectory(assets_.string());
  stage.files().setWritableDirectory(data_.string() + "/");
  stage.trace().setSink([this](const std::string& line) { trace_.push_back(line); });
}

void MediaTest::TearDown() {
  engine::Stage::instance().reset();
  std::error_code ignored;
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(root_, ignored);
}

void MediaTest::writeAsset(const std::string& name, const std::string& text) const {
  std::ofstream(assets_ / name, std::ios::binary) << text;
}

void MediaTest::writePicture(const std::string& name, int width, int height,
                             engine::Color4 color) const {
  const auto png = engine::encodePng(solidImage(width, height, color));
  ASSERT_TRUE(png);
  std::ofstream(assets_ / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

std::vector<std::string> MediaTest::events() const {
  std::vector<std::string> out;
  for (const auto& line : trace_) out.push_back(line.substr(line.find(' ') + 1));
  return out;
}

std::vector<std::string> MediaTest::logLines() const {
  std::vector<std::string> out;
  for (const auto& event : events()) {
    if (event.rfind("log ", 0) == 0) out.push_back(event.substr(4));
  }
  return out;
}

engine::PixelImage solidImage(int width, int height, engine::Color4 color) {
  engine::PixelImage image{width, height, {}};
  for (int i = 0; i < width * height; ++i) {
    image.rgba.insert(image.rgba.end(), {color.r, color.g, color.b, color.a});
  }
  return image;
}

engine::Color4 pixelAt(const engine::PixelImage& image, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(image.height - 1 - y) * image.width + x) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

bool near(engine::Color4 a, engine::Color4 b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

}  // namespace media_test

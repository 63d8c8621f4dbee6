// Shared fixtures of the engine tests: a recording drawing device, picture files written into a
// scratch assets folder, and a stage set up for a 1024 x 768 design space.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Render.h"
#include "engine/Stage.h"

namespace enginetest {

struct DrawCall {
  const engine::Texture* texture;
  engine::Affine toDesign;
  engine::Color4 color;
};

/// Records the pixels it is handed and what is drawn. A texture made from a source is handed its
/// pixels when first drawn, as the real devices do. It keeps each frame's draws for the next, as
/// the page's device does, so that the core's kept draws are drawn (and recorded) again.
class FakeDevice : public engine::RenderDevice {
 public:
  explicit FakeDevice(std::vector<DrawCall>* draws = nullptr) : draws_(draws) {}
  std::shared_ptr<engine::Texture> createPlaceholder() override;
  std::shared_ptr<engine::Texture> createTextureFromPixels(
      const engine::PixelImage& image) override;
  std::shared_ptr<engine::Texture> createTextureFromSource(int width, int height,
                                                           engine::PixelSource source) override;
  bool replacePixels(const engine::Texture& texture, const engine::PixelImage& image) override;
  void beginFrame(engine::Color4) override;
  void endFrame() override { inFrame_ = false; }
  void drawTexture(const engine::Texture& texture, const engine::Affine& toDesign,
                   engine::Color4 color, engine::BlendFunc) override;
  engine::KeptDraws keepFromNow() override;
  void keepUntilNow(engine::KeptDraws& kept) override;
  bool canDrawKept(const engine::KeptDraws& kept) const override;
  bool drawKept(engine::KeptDraws& kept) override;
  void drawTriangles(const engine::Texture&, std::span<const engine::Vertex>,
                     engine::BlendFunc) override {}
  std::unique_ptr<engine::RenderTarget> createRenderTarget(int, int) override { return nullptr; }
  void beginTarget(engine::RenderTarget&) override { ++targets_; }
  void endTarget() override { --targets_; }
  engine::PixelImage readPixels(engine::RenderTarget&) override { return {}; }
  engine::PixelImage readViewPixels() override { return {}; }

  /// Every image handed to createTextureFromPixels or replacePixels or taken from a source, in
  /// order.
  std::vector<engine::PixelImage> uploaded;
  /// Draws made again from the frame before, this frame.
  std::size_t keptThisFrame = 0;

 private:
  void record(const DrawCall& call);

  std::vector<DrawCall>* draws_;
  std::vector<DrawCall> frame_;
  std::vector<DrawCall> lastFrame_;
  std::uint64_t frameNumber_ = 0;
  bool inFrame_ = false;
  int targets_ = 0;
};

/// Off-screen pictures whose pixels are all `shade`, so a test can tell which picture it has.
class PictureDevice : public FakeDevice {
 public:
  struct Target : engine::RenderTarget {
    Target(int w, int h) : width(w), height(h) {}
    int pixelWidth() const override { return width; }
    int pixelHeight() const override { return height; }
    int width, height;
  };
  std::unique_ptr<engine::RenderTarget> createRenderTarget(int width, int height) override {
    return std::make_unique<Target>(width, height);
  }
  engine::PixelImage readPixels(engine::RenderTarget& target) override {
    const auto& t = static_cast<Target&>(target);
    return {t.width, t.height,
            std::vector<std::uint8_t>(std::size_t(t.width) * t.height * 4, shade)};
  }
  std::uint8_t shade = 200;
};

/// A whole PNG of `width` x `height` transparent pixels.
std::vector<std::uint8_t> pngPicture(int width, int height);
/// The bytes of a PNG signature and header alone, claiming `width` x `height` pixels.
std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height);

/// A scratch folder, removed at the end of the test.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  /// Writes `bytes` to `name` (sub-folders created).
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  void write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

/// A fresh stage: view 1024 x 768 pixels, design 1024 x 768, the fake device, the trace caught in
/// `traceLines`, and the pictures of `pictures()` (name -> pixel size) in a scratch assets folder.
class StageTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  engine::Stage& stage() { return engine::Stage::instance(); }
  /// A scene holding one layer; the layer is returned through `layer`.
  std::shared_ptr<engine::Scene> sceneWithLayer(engine::Layer** layer);
  /// Steps `frames` frames of `dt` seconds.
  void steps(int frames, float dt = 1.0f / 60.0f);
  /// Trace lines of a kind ("log", "scene", ...), without their time.
  std::vector<std::string> traced(const std::string& kind) const;

  ScratchDir assets;
  std::vector<DrawCall> draws;
  std::vector<std::string> traceLines;
};

}  // namespace enginetest

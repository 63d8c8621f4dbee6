// The drawing device on a WebGL2 context. Consecutive draws that share a picture and a blend go
// to the GPU as one draw call; render targets are framebuffer textures read back on request.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Render.h"

namespace engine::web {

class WebGlDevice : public RenderDevice {
 public:
  /// A device on the current WebGL2 context, whose drawing buffer is `width` x `height`
  /// pixels; null, with `error` saying why, when its shaders or buffers cannot be made.
  static std::unique_ptr<WebGlDevice> create(int width, int height, std::string& error);
  ~WebGlDevice() override;
  WebGlDevice(const WebGlDevice&) = delete;
  WebGlDevice& operator=(const WebGlDevice&) = delete;

  /// The drawing buffer now has `width` x `height` pixels (canvas resized, pixel ratio changed).
  void resize(int width, int height);

  std::shared_ptr<Texture> createPlaceholder() override;
  std::shared_ptr<Texture> createTextureFromPixels(const PixelImage& image) override;
  void beginFrame(Color4 clear) override;
  void endFrame() override;
  void drawTexture(const Texture& texture, const Affine& toDesign, Color4 color,
                   BlendFunc blend) override;
  void drawTriangles(const Texture& texture, std::span<const Vertex> vertices,
                     BlendFunc blend) override;
  std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) override;
  void beginTarget(RenderTarget& target) override;
  void endTarget() override;
  PixelImage readPixels(RenderTarget& target) override;
  PixelImage readViewPixels() override;

 private:
  /// One corner as the GPU reads it: output pixels (origin top-left), texture coordinate,
  /// colour.
  struct GlVertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
  };
  /// Design units to output pixels: px = x * sx, py = height - y * sy, in a buffer of
  /// `width` x `height`.
  struct Mapping {
    float sx = 1, sy = 1, width = 1, height = 1;
  };
  struct Target {
    GLuint framebuffer;
    int width;
    int height;
  };

  WebGlDevice(GLuint program, GLuint vertexArray, GLuint buffer, int width, int height);
  Mapping currentMapping() const;
  /// A texture of `image`'s pixels, which must be sane.
  std::shared_ptr<Texture> upload(const PixelImage& image, bool placeholder);
  /// Readies the batch for vertices of `texture` drawn with `blend`, sending it first when the
  /// picture or blend differs.
  void batchFor(GLuint texture, BlendMode blend);
  /// Sends the batch as one draw call.
  void flush();
  void bindOutput();
  PixelImage readBound(int width, int height);

  GLuint program_;
  GLuint vertexArray_;
  GLuint buffer_;
  GLint scaleUniform_;
  int width_;
  int height_;
  std::vector<Target> targets_;
  std::vector<GlVertex> batch_;
  GLuint batchTexture_ = 0;
  BlendMode batchBlend_ = BlendMode::Normal;
  /// The largest texture side the GPU takes, in pixels.
  int maxTextureSide_ = 0;
};

}  // namespace engine::web

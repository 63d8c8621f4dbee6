// The drawing device on a WebGL2 context. A frame's vertices go to the GPU in one upload, and
// consecutive draws that share a picture and a blend as one draw call; render targets are
// framebuffer textures read back on request. Pictures are uploaded from their sources when first
// drawn, and no copy of their pixels is kept: after a lost context (a tablet short of memory)
// each is uploaded again from its source (its file) when next drawn.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Render.h"

namespace engine::web {

class WebGlTexture;
class WebGlTarget;

class WebGlDevice : public RenderDevice {
 public:
  /// A device on the current WebGL2 context, whose drawing buffer is `width` x `height`
  /// pixels; null, with `error` saying why, when its shaders or buffers cannot be made. On a
  /// context lost already it starts lost.
  static std::unique_ptr<WebGlDevice> create(int width, int height, std::string& error);
  ~WebGlDevice() override;
  WebGlDevice(const WebGlDevice&) = delete;
  WebGlDevice& operator=(const WebGlDevice&) = delete;

  /// The drawing buffer now has `width` x `height` pixels (canvas resized, pixel ratio changed).
  void resize(int width, int height);
  /// The browser took the context away: nothing is drawn or read back until it is restored;
  /// pictures made meanwhile wait for it.
  void contextLost();
  /// The browser gave the context back: the shaders, the vertex buffer and every render target
  /// are made again; pictures are uploaded from their sources as they are drawn (the core draws
  /// the ones drawn at run time again before the next frame). False, with
  /// `error` set, when they cannot be (the device then draws nothing).
  bool contextRestored(std::string& error);
  /// Whether the device is without its context (nothing is drawn).
  bool lost() const { return lost_; }

  std::shared_ptr<Texture> createPlaceholder() override;
  std::shared_ptr<Texture> createTextureFromPixels(const PixelImage& image) override;
  std::shared_ptr<Texture> createTextureFromSource(int width, int height,
                                                   PixelSource source) override;
  bool replacePixels(const Texture& texture, const PixelImage& image) override;
  void beginFrame(Color4 clear) override;
  void endFrame() override;
  void drawTexture(const Texture& texture, const Affine& toDesign, Color4 color,
                   BlendFunc blend) override;
  void drawTriangles(const Texture& texture, std::span<const Vertex> vertices,
                     BlendFunc blend) override;
  KeptDraws keepFromNow() override;
  void keepUntilNow(KeptDraws& kept) override;
  bool canDrawKept(const KeptDraws& kept) const override;
  bool drawKept(KeptDraws& kept) override;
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
  /// Design units to output pixels (origin top-left), in a buffer of `width` x `height`.
  struct Mapping {
    Affine toPixels;
    float width = 1, height = 1;
  };
  /// A framebuffer (0: the view's) and its size in pixels.
  struct Target {
    GLuint framebuffer;
    int width;
    int height;
    friend bool operator==(const Target&, const Target&) = default;
  };
  /// A run of the frame's vertices drawn with one picture and blend.
  struct Run {
    GLuint texture;
    BlendMode blend;
    GLint first;
    GLsizei count;
  };
  /// A frame's vertices as they went to the GPU, and where each run of them began, for the
  /// next frame to draw again.
  struct FrameVertices {
    std::vector<GlVertex> vertices;
    std::vector<Run> runs;
    Mapping mapping;
  };
  /// What the context holds for the device itself.
  struct Pipeline {
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    GLint sizeUniform = -1;
  };
  struct Live;
  friend class WebGlTexture;
  friend class WebGlTarget;

  /// The shaders and the vertex buffer on the current context; a program of 0, with `error`
  /// set, when they cannot be made.
  static Pipeline makePipeline(std::string& error);
  static void dropPipeline(const Pipeline& pipeline);
  WebGlDevice(const Pipeline& pipeline, int width, int height);
  Mapping currentMapping() const;
  /// Binds the pipeline and sets the state every draw shares; forgets what was bound before.
  void bindPipeline();
  /// True when a picture of `width` x `height` pixels fits the core's and the GPU's limits.
  bool fits(int width, int height) const;
  /// Uploads `image` (sane) as `texture`'s pixels; false when the GPU cannot hold it.
  bool upload(const WebGlTexture& texture, const PixelImage& image);
  /// `texture`'s name on the context, uploaded from its source first if this context has not
  /// tried yet; 0 when there is none.
  GLuint uploaded(const WebGlTexture& texture);
  /// Readies a run of `texture` and `blend` at the end of the frame's vertices.
  void runFor(GLuint texture, BlendMode blend);
  /// Ends the last run at the end of the frame's vertices.
  void closeRun();
  /// Records the vertices since the last upload as one upload and each run as one draw call.
  void submit();
  /// Submits, then issues every recorded command on the context in one call into the page.
  void flush();
  /// Appends an opcode and its operands, as WebGlDevice.js reads them.
  void record(std::initializer_list<std::int32_t> command);
  /// Issues what is recorded when it may name `texture`, which is about to go.
  void releasing(GLuint texture);
  /// Records binding the output (the view or the innermost target) and maps design units onto
  /// it.
  void bindOutput();
  /// Appends the last frame's vertices [begin, end), in their runs.
  void repeat(std::uint32_t begin, std::uint32_t end);
  /// The draws kept so far, this frame's included, can no longer be made again (a picture
  /// gone, the context lost).
  void forgetKept();
  PixelImage readBound(int width, int height);

  Pipeline pipeline_;
  int width_;
  int height_;
  bool lost_ = false;
  /// Every texture and render target alive, to be made again with the context.
  std::shared_ptr<Live> live_;
  std::vector<Target> targets_;
  Mapping mapping_;
  /// The vertices of the frame (of the commands not yet issued, between frames); `segment_` is
  /// where the next upload starts.
  std::vector<GlVertex> vertices_;
  std::size_t segment_ = 0;
  std::vector<Run> runs_;
  /// Every run the frame began, on the view or in a target; the frame's outputs since it began.
  std::vector<Run> frameRuns_;
  bool inFrame_ = false;
  std::uint64_t frame_ = 0;
  /// Where the frame's vertices have been drawn on the view alone, without a target between.
  std::size_t viewSince_ = 0;
  /// The view's mapping this frame, and whether the frame's vertices may be drawn again.
  Mapping viewMapping_;
  bool frameIntact_ = false;
  /// The last frame's vertices, and whether this frame may draw them again.
  FrameVertices last_;
  bool lastIntact_ = false;
  bool keptUsable_ = false;
  /// Opcodes of the commands not yet issued.
  enum Opcode : std::int32_t { kOutput, kClear, kSize, kUpload, kTexture, kBlend, kDraw };
  std::vector<std::int32_t> commands_;
  /// What the context has bound, so that unchanged state is not sent again.
  std::optional<Target> boundOutput_;
  GLuint boundTexture_ = 0;
  BlendMode boundBlend_ = BlendMode::Normal;
  bool blendBound_ = false;
  float boundWidth_ = 0;
  float boundHeight_ = 0;
  /// The largest texture side the GPU takes, in pixels.
  int maxTextureSide_ = 0;
};

}  // namespace engine::web

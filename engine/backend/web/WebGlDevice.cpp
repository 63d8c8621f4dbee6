#include "WebGlDevice.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <typeinfo>
#include <unordered_set>

#include "engine/PngCodec.h"
#include "engine/Stage.h"

// The frame's commands issued on the context in one call into the page (WebGlDevice.js).
extern "C" void ft_gl_run(const std::int32_t* commands, int length, const void* vertices);

namespace engine::web {

namespace {

// Vertices in output pixels (origin top-left) to clip space; the scale uniform carries the
// buffer's size.
constexpr const char* kVertexShader = R"(#version 300 es
uniform vec2 u_size;
in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
  gl_Position = vec4(a_position.x / u_size.x * 2.0 - 1.0, 1.0 - a_position.y / u_size.y * 2.0,
                     0.0, 1.0);
  v_uv = a_uv;
  v_color = a_color;
}
)";

// The vertex colour arrives scaled to 0..1, so 255 in a channel leaves the texture's value alone
// and 0 removes it.
constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D u_texture;
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
  o_color = texture(u_texture, v_uv) * v_color;
}
)";

}  // namespace

/// The textures and render targets alive, and the device while it is (a picture may outlive it).
struct WebGlDevice::Live {
  WebGlDevice* device = nullptr;
  std::unordered_set<const WebGlTexture*> textures;
  std::unordered_set<WebGlTarget*> targets;
};

namespace {

/// A GL texture of `image`'s pixels as the desktop draws them (linear filtering, edges clamped);
/// 0 when the GPU cannot hold it.
GLuint makeTexture(int width, int height, const std::uint8_t* pixels) {
  // Leaves the new texture bound, so callers must correct boundTexture_ afterwards.
  GLuint id = 0;
  glGenTextures(1, &id);
  if (!id) return 0;
  glBindTexture(GL_TEXTURE_2D, id);
  // Errors left from before are not this upload's.
  while (glGetError() != GL_NO_ERROR) {
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  if (glGetError() != GL_NO_ERROR) {
    // Out of GPU memory: no texture rather than a black one.
    glDeleteTextures(1, &id);
    return 0;
  }
  // GL's default minifying filter expects mipmaps; none are made here, so without this line the
  // texture would sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

}  // namespace

/// A picture on the GPU, uploaded from its source when first drawn and again after a lost
/// context; no copy of its pixels is kept.
class WebGlTexture final : public Texture {
 public:
  WebGlTexture(int width, int height, bool placeholder, PixelSource source,
               std::shared_ptr<WebGlDevice::Live> live)
      : Texture(width, height, placeholder, std::move(source)), live_(std::move(live)) {
    live_->textures.insert(this);
  }
  ~WebGlTexture() override {
    live_->textures.erase(this);
    if (live_->device && id_) live_->device->releasing(id_);
    drop();
  }
  WebGlTexture(const WebGlTexture&) = delete;
  WebGlTexture& operator=(const WebGlTexture&) = delete;
  GLuint id() const { return id_; }
  /// True once an upload was tried on this context.
  bool tried() const { return tried_; }
  void filled(GLuint id) const {
    id_ = id;
    tried_ = true;
  }
  void drop() const {
    glDeleteTextures(1, &id_);
    id_ = 0;
    tried_ = false;
  }

 private:
  // Uploaded when drawn, so changed by draws: what it shows comes from its source either way.
  mutable GLuint id_ = 0;
  mutable bool tried_ = false;
  std::shared_ptr<WebGlDevice::Live> live_;
};

/// A framebuffer texture; what was drawn into it is gone with a lost context.
class WebGlTarget final : public RenderTarget {
 public:
  WebGlTarget(int width, int height, std::shared_ptr<WebGlDevice::Live> live)
      : width_(width), height_(height), live_(std::move(live)) {
    live_->targets.insert(this);
    remake();
  }
  ~WebGlTarget() override {
    live_->targets.erase(this);
    // Commands still to be sent may name the framebuffer.
    if (live_->device) live_->device->flush();
    drop();
  }
  WebGlTarget(const WebGlTarget&) = delete;
  WebGlTarget& operator=(const WebGlTarget&) = delete;
  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }
  GLuint framebuffer() const { return framebuffer_; }
  bool complete() const { return complete_; }
  /// Whether it holds what was last drawn into it.
  bool intact() const { return intact_; }
  void drawn() { intact_ = true; }
  // Clearing intact_ makes readPixels() give an empty image instead of a blank one until drawn()
  // is called again.
  void drop() {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    framebuffer_ = 0;
    texture_ = 0;
    intact_ = false;
  }
  /// Makes the framebuffer and its texture; leaves the framebuffer bound.
  void remake() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Null pixels only reserve the storage. No filters are set, as this texture is drawn into and
    // read back but not sampled.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }

 private:
  GLuint texture_ = 0;
  GLuint framebuffer_ = 0;
  int width_;
  int height_;
  bool complete_ = false;
  bool intact_ = false;
  std::shared_ptr<WebGlDevice::Live> live_;
};

namespace {

bool contextIsLost() {
  return emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context()) != 0;
}

GLuint compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  if (contextIsLost()) {
    // A lost context has no log to give.
    error = "the WebGL context is lost";
    glDeleteShader(shader);
    return 0;
  }
  std::array<char, 512> log{};
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("shader does not compile: ") + log.data();
  glDeleteShader(shader);
  return 0;
}

GLuint link(std::string& error) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader, error);
  // Skipped when the vertex shader failed, which keeps that first error; deleting shader 0 below
  // is then harmless.
  const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Locations take effect only at linking, so they are set before it. They must match the indices
  // 0, 1 and 2 that bindPipeline() enables.
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_uv");
  glBindAttribLocation(program, 2, "a_color");
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here and go away together with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  error = "shaders do not link";
  glDeleteProgram(program);
  return 0;
}

// Only this device makes textures; anything else is drawn as nothing.
const WebGlTexture* usable(const Texture& texture) {
  // WebGlTexture is final, so comparing exact types misses no subclass and the static cast is
  // valid.
  return typeid(texture) == typeid(WebGlTexture) ? static_cast<const WebGlTexture*>(&texture)
                                                 : nullptr;
}

}  // namespace

// On failure returns an empty pipeline with nothing left alive in GL; callers tell it by a program
// of 0.
WebGlDevice::Pipeline WebGlDevice::makePipeline(std::string& error) {
  Pipeline pipeline;
  pipeline.program = link(error);
  if (!pipeline.program) return {};
  glGenVertexArrays(1, &pipeline.vertexArray);
  glGenBuffers(1, &pipeline.buffer);
  if (!pipeline.vertexArray || !pipeline.buffer) {
    error = "no vertex buffer";
    glDeleteBuffers(1, &pipeline.buffer);
    glDeleteVertexArrays(1, &pipeline.vertexArray);
    glDeleteProgram(pipeline.program);
    return {};
  }
  pipeline.sizeUniform = glGetUniformLocation(pipeline.program, "u_size");
  return pipeline;
}

// The caller's copy keeps the deleted names, so one that lives on must clear it, as contextLost()
// does.
void WebGlDevice::dropPipeline(const Pipeline& pipeline) {
  glDeleteBuffers(1, &pipeline.buffer);
  glDeleteVertexArrays(1, &pipeline.vertexArray);
  glDeleteProgram(pipeline.program);
}

std::unique_ptr<WebGlDevice> WebGlDevice::create(int width, int height, std::string& error) {
  // A context lost before the start gets its pipeline when the browser gives it back.
  if (contextIsLost()) return std::unique_ptr<WebGlDevice>(new WebGlDevice({}, width, height));
  const Pipeline pipeline = makePipeline(error);
  if (!pipeline.program) return nullptr;
  return std::unique_ptr<WebGlDevice>(new WebGlDevice(pipeline, width, height));
}

WebGlDevice::WebGlDevice(const Pipeline& pipeline, int width, int height)
    : pipeline_(pipeline),
      width_(width),
      height_(height),
      lost_(!pipeline.program),
      live_(std::make_shared<Live>()) {
  live_->device = this;
  if (!lost_) bindPipeline();
}

WebGlDevice::~WebGlDevice() {
  // Pictures may outlive the device; from here on they delete their textures without calling it.
  live_->device = nullptr;
  dropPipeline(pipeline_);
}

// Sets what the recorded commands take for granted, since none of them carries the program or the
// vertex layout. A restored context starts from GL's defaults, so this runs again then.
void WebGlDevice::bindPipeline() {
  glUseProgram(pipeline_.program);
  glUniform1i(glGetUniformLocation(pipeline_.program, "u_texture"), 0);
  glBindVertexArray(pipeline_.vertexArray);
  // Each attribute pointer captures the buffer bound at that moment, so this binding has to
  // precede them.
  glBindBuffer(GL_ARRAY_BUFFER, pipeline_.buffer);
  const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(GlVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(GlVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised: a colour byte of 255 reaches the shader as 1.0 and 51 as 0.2.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(GlVertex, r)));
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSide_);
  // Forgets what was bound before, so the next submit() sends size, texture and blend mode again.
  boundTexture_ = 0;
  blendBound_ = false;
  boundWidth_ = 0;
  boundHeight_ = 0;
}

void WebGlDevice::contextLost() {
  if (lost_) return;
  lost_ = true;
  forgetKept();
  vertices_.clear();
  runs_.clear();
  frameRuns_.clear();
  commands_.clear();
  segment_ = 0;
  // The context's objects are gone; deleting their names frees the module's tables of them.
  for (const WebGlTexture* texture : live_->textures) texture->drop();
  for (WebGlTarget* target : live_->targets) target->drop();
  dropPipeline(pipeline_);
  pipeline_ = {};
}

bool WebGlDevice::contextRestored(std::string& error) {
  if (!lost_) return true;
  pipeline_ = makePipeline(error);
  if (!pipeline_.program) return false;
  lost_ = false;
  bindPipeline();
  for (WebGlTarget* target : live_->targets) target->remake();
  boundTexture_ = 0;
  boundOutput_.reset();
  bindOutput();
  countPictureLoss();
  return true;
}

void WebGlDevice::resize(int width, int height) {
  // Waiting vertices were placed for the old size, so they are turned into commands before it
  // changes.
  submit();
  width_ = width;
  height_ = height;
  // With a target open the new size only waits; endTarget() binds the buffer with it.
  if (targets_.empty()) bindOutput();
}

std::shared_ptr<Texture> WebGlDevice::createPlaceholder() {
  return std::make_shared<WebGlTexture>(kPlaceholderSide, kPlaceholderSide, true, checkerboard,
                                        live_);
}

bool WebGlDevice::fits(int width, int height) const {
  // A tablet's GPU may take less than the core's largest picture; a context lost before the
  // start has not told its largest side yet (0).
  const bool gpuTakes =
      maxTextureSide_ == 0 || (width <= maxTextureSide_ && height <= maxTextureSide_);
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         gpuTakes;
}

std::shared_ptr<Texture> WebGlDevice::createTextureFromPixels(const PixelImage& image) {
  if (!isSaneImage(image) || !fits(image.width, image.height)) return nullptr;
  // Without a source, pixels lost with the context come back as the stand-in's checks unless the
  // core draws them again.
  auto texture =
      std::make_shared<WebGlTexture>(image.width, image.height, false, PixelSource{}, live_);
  if (!lost_ && !upload(*texture, image)) return nullptr;
  return texture;
}

std::shared_ptr<Texture> WebGlDevice::createTextureFromSource(int width, int height,
                                                              PixelSource source) {
  if (!fits(width, height)) return nullptr;
  return std::make_shared<WebGlTexture>(width, height, false, std::move(source), live_);
}

bool WebGlDevice::replacePixels(const Texture& texture, const PixelImage& image) {
  const WebGlTexture* picture = usable(texture);
  if (!picture || lost_ || !isSaneImage(image) || image.width != texture.pixelWidth() ||
      image.height != texture.pixelHeight()) {
    return false;
  }
  if (picture->id()) releasing(picture->id());
  picture->drop();
  return upload(*picture, image);
}

bool WebGlDevice::upload(const WebGlTexture& texture, const PixelImage& image) {
  // What is recorded goes first, as making a texture binds it.
  flush();
  const GLuint id = makeTexture(image.width, image.height, image.rgba.data());
  boundTexture_ = id;
  texture.filled(id);
  return id != 0;
}

GLuint WebGlDevice::uploaded(const WebGlTexture& texture) {
  if (!texture.tried() && !lost_) {
    // The pixels live only while they are uploaded.
    PixelImage image = texture.pixelsFromSource();
    if (!isSaneImage(image) || !fits(image.width, image.height)) image = checkerboard();
    upload(texture, image);
  }
  return texture.id();
}

void WebGlDevice::beginFrame(Color4 clear) {
  submit();
  bindOutput();
  inFrame_ = true;
  ++frame_;
  viewSince_ = vertices_.size();
  viewMapping_ = mapping_;
  frameIntact_ = !lost_;
  keptUsable_ = lastIntact_ && std::memcmp(&viewMapping_, &last_.mapping, sizeof(Mapping)) == 0;
  if (lost_) return;
  record({kClear, clear.r, clear.g, clear.b, clear.a});
}

void WebGlDevice::endFrame() {
  // The browser shows the drawing buffer when the animation frame returns.
  flush();
  inFrame_ = false;
  last_.vertices.swap(vertices_);
  last_.runs.swap(frameRuns_);
  last_.mapping = viewMapping_;
  lastIntact_ = frameIntact_;
  vertices_.clear();
  frameRuns_.clear();
  segment_ = 0;
}

KeptDraws WebGlDevice::keepFromNow() {
  if (!inFrame_ || lost_ || !targets_.empty()) return {};
  const auto at = static_cast<std::uint32_t>(vertices_.size());
  return {frame_, at, at};
}

void WebGlDevice::keepUntilNow(KeptDraws& kept) {
  // Drawn into a target, even one begun and ended within, they are not the view's alone.
  if (kept.frame != frame_ || !targets_.empty() || kept.begin < viewSince_) {
    kept = {};
    return;
  }
  kept.end = static_cast<std::uint32_t>(vertices_.size());
}

bool WebGlDevice::canDrawKept(const KeptDraws& kept) const {
  return keptUsable_ && kept.frame != 0 && kept.frame + 1 == frame_ && targets_.empty();
}

bool WebGlDevice::drawKept(KeptDraws& kept) {
  if (!canDrawKept(kept)) return false;
  const auto at = static_cast<std::uint32_t>(vertices_.size());
  repeat(kept.begin, kept.end);
  kept = {frame_, at, static_cast<std::uint32_t>(vertices_.size())};
  return true;
}

void WebGlDevice::repeat(std::uint32_t begin, std::uint32_t end) {
  if (begin >= end) return;
  const std::vector<Run>& runs = last_.runs;
  // The run holding `begin` is the last to start at or before it.
  auto run = std::upper_bound(runs.begin(), runs.end(), begin,
                              [](std::uint32_t at, const Run& r) {
                                return at < static_cast<std::uint32_t>(r.first);
                              }) -
             1;
  for (std::uint32_t at = begin; at < end; ++run) {
    const auto next = run + 1;
    const std::uint32_t until =
        next == runs.end() ? end : std::min(end, static_cast<std::uint32_t>(next->first));
    runFor(run->texture, run->blend);
    vertices_.insert(vertices_.end(), last_.vertices.begin() + at, last_.vertices.begin() + until);
    at = until;
  }
}

void WebGlDevice::forgetKept() {
  keptUsable_ = false;
  frameIntact_ = false;
  lastIntact_ = false;
}

WebGlDevice::Mapping WebGlDevice::currentMapping() const {
  if (!targets_.empty()) {
    const Target& target = targets_.back();
    const auto width = static_cast<float>(target.width);
    const auto height = static_cast<float>(target.height);
    return {{1, 0, 0, -1, 0, height}, width, height};
  }
  // The stage places the view in the buffer: more pixels than the view on a high-density
  // screen, bars beside it once the page changed its aspect.
  const Size buffer{static_cast<float>(width_), static_cast<float>(height_)};
  return {Stage::instance().view().designToOutput(buffer), buffer.width, buffer.height};
}

void WebGlDevice::drawTexture(const Texture& texture, const Affine& toDesign, Color4 color,
                              BlendFunc blend) {
  const WebGlTexture* picture = usable(texture);
  if (!picture || lost_) return;
  const GLuint id = uploaded(*picture);
  if (!id) return;
  const Size size = texture.size();
  auto corner = [&](float x, float y, float u, float v) {
    const Vec2 pixel = mapping_.toPixels.apply(toDesign.apply({x, y}));
    return GlVertex{pixel.x, pixel.y, u, v, color.r, color.g, color.b, color.a};
  };
  // The picture's rectangle in design units, y up; texture row 0 is the picture's top.
  const GlVertex bottomLeft = corner(0, 0, 0, 1);
  const GlVertex bottomRight = corner(size.width, 0, 1, 1);
  const GlVertex topRight = corner(size.width, size.height, 1, 0);
  const GlVertex topLeft = corner(0, size.height, 0, 0);
  runFor(id, nearestBlendMode(blend));
  // Written in place: a vector's general insert costs more than the corners themselves.
  const std::size_t at = vertices_.size();
  vertices_.resize(at + 6);
  GlVertex* quad = vertices_.data() + at;
  quad[0] = topLeft;
  quad[1] = bottomLeft;
  quad[2] = bottomRight;
  quad[3] = topLeft;
  quad[4] = bottomRight;
  quad[5] = topRight;
}

void WebGlDevice::drawTriangles(const Texture& texture, std::span<const Vertex> vertices,
                                BlendFunc blend) {
  const WebGlTexture* picture = usable(texture);
  if (!picture || lost_ || vertices.size() < 3) return;
  const GLuint id = uploaded(*picture);
  if (!id) return;
  const std::size_t whole = vertices.size() - vertices.size() % 3;
  runFor(id, nearestBlendMode(blend));
  const std::size_t at = vertices_.size();
  vertices_.resize(at + whole);
  GlVertex* out = vertices_.data() + at;
  for (const Vertex& v : vertices.first(whole)) {
    const Vec2 pixel = mapping_.toPixels.apply(v.position);
    *out++ = {pixel.x, pixel.y, v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a};
  }
}

void WebGlDevice::runFor(GLuint texture, BlendMode blend) {
  if (!runs_.empty() && runs_.back().texture == texture && runs_.back().blend == blend) return;
  closeRun();
  const Run run{texture, blend, static_cast<GLint>(vertices_.size()), 0};
  runs_.push_back(run);
  frameRuns_.push_back(run);
}

// The count is known only when the run ends: one that starts at vertex 6 and closes at 18 holds
// 12.
void WebGlDevice::closeRun() {
  if (!runs_.empty())
    runs_.back().count = static_cast<GLsizei>(vertices_.size()) - runs_.back().first;
}

// A command is its kind and then a fixed number of operands, with no length or separator, so the
// page must step by the same counts.
void WebGlDevice::record(std::initializer_list<std::int32_t> command) {
  commands_.insert(commands_.end(), command);
}

void WebGlDevice::submit() {
  if (runs_.empty()) return;
  closeRun();
  if (mapping_.width != boundWidth_ || mapping_.height != boundHeight_) {
    record({kSize, pipeline_.sizeUniform, static_cast<std::int32_t>(mapping_.width),
            static_cast<std::int32_t>(mapping_.height)});
    boundWidth_ = mapping_.width;
    boundHeight_ = mapping_.height;
  }
  const auto vertexBytes = static_cast<std::int32_t>(sizeof(GlVertex));
  const auto segment = static_cast<std::int32_t>(segment_);
  // Only vertices added since the last submit() go up: with segment_ at 6 and 18 vertices, 12 are
  // sent, starting 6 vertices into the array.
  record({kUpload, segment * vertexBytes,
          static_cast<std::int32_t>(vertices_.size() - segment_) * vertexBytes});
  for (const Run& run : runs_) {
    if (run.texture != boundTexture_) {
      record({kTexture, static_cast<std::int32_t>(run.texture)});
      boundTexture_ = run.texture;
    }
    if (!blendBound_ || run.blend != boundBlend_) {
      record({kBlend, static_cast<std::int32_t>(run.blend)});
      boundBlend_ = run.blend;
      blendBound_ = true;
    }
    // Runs count from the start of vertices_ but the draw counts from the start of the upload:
    // first 12 with segment 6 draws from 6.
    record({kDraw, run.first - segment, run.count});
  }
  runs_.clear();
  // The vertices stay until flush(), because the upload just recorded refers to them by offset.
  segment_ = vertices_.size();
}

void WebGlDevice::flush() {
  submit();
  if (!commands_.empty() && !lost_) {
    ft_gl_run(commands_.data(), static_cast<int>(commands_.size()), vertices_.data());
  }
  commands_.clear();
  // Within a frame its vertices stay, for the next frame to draw again.
  if (inFrame_) return;
  vertices_.clear();
  frameRuns_.clear();
  segment_ = 0;
}

void WebGlDevice::releasing(GLuint texture) {
  // Kept vertices may name it, and its name may be given to another picture.
  forgetKept();
  // Commands still to be sent may name the texture.
  bool named = !commands_.empty();
  for (const Run& run : runs_) named = named || run.texture == texture;
  if (named) flush();
  if (boundTexture_ == texture) boundTexture_ = 0;
}

std::unique_ptr<RenderTarget> WebGlDevice::createRenderTarget(int width, int height) {
  if (lost_ || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return nullptr;
  }
  // The target's constructor binds its own texture and framebuffer directly, so commands meant for
  // the present output go first.
  flush();
  auto target = std::make_unique<WebGlTarget>(width, height, live_);
  boundTexture_ = 0;
  boundOutput_.reset();
  bindOutput();
  // Destroys the unusable target, whose destructor leaves the Live set and deletes its GL names.
  if (!target->complete()) return nullptr;
  return target;
}

void WebGlDevice::beginTarget(RenderTarget& target) {
  auto* glTarget = dynamic_cast<WebGlTarget*>(&target);
  if (!glTarget) return;
  // Waiting runs belong to the output in use until now and were placed with its mapping.
  submit();
  glTarget->drawn();
  // Targets nest: endTarget() returns to the one below, or to the canvas when none is left.
  targets_.push_back({glTarget->framebuffer(), glTarget->pixelWidth(), glTarget->pixelHeight()});
  bindOutput();
  if (lost_) return;
  record({kClear, 0, 0, 0, 0});
}

void WebGlDevice::endTarget() {
  if (targets_.empty()) return;
  submit();
  targets_.pop_back();
  viewSince_ = vertices_.size();
  bindOutput();
}

// Callers with runs waiting must submit() first, since this replaces the mapping those vertices
// were placed with.
void WebGlDevice::bindOutput() {
  mapping_ = currentMapping();
  if (lost_) return;
  // Framebuffer 0 is the canvas's own drawing buffer.
  const Target output = targets_.empty() ? Target{0, width_, height_} : targets_.back();
  if (output == boundOutput_) return;
  record({kOutput, static_cast<std::int32_t>(output.framebuffer), output.width, output.height});
  boundOutput_ = output;
}

PixelImage WebGlDevice::readBound(int width, int height) {
  PixelImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL's rows run bottom up; a picture's row 0 is its top.
  const std::size_t row = std::size_t(width) * 4;
  // Swaps rows from both ends inward; with 5 rows, 0 trades with 4 and 1 with 3, and the middle
  // one stays.
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                     image.rgba.begin() + (height - 1 - y) * row);
  }
  return image;
}

PixelImage WebGlDevice::readPixels(RenderTarget& target) {
  auto* glTarget = dynamic_cast<WebGlTarget*>(&target);
  // Without the context, or with what was drawn lost with it, there is nothing to read.
  if (!glTarget || lost_ || !glTarget->intact()) return {};
  // Drawing still recorded for the target must land before it is read.
  flush();
  glBindFramebuffer(GL_FRAMEBUFFER, glTarget->framebuffer());
  // The direct binding bypassed the recorded state; forgetting it makes bindOutput() below record
  // the way back.
  boundOutput_.reset();
  PixelImage image = readBound(glTarget->pixelWidth(), glTarget->pixelHeight());
  bindOutput();
  return image;
}

// Covers the whole buffer, bars included. The context does not preserve its drawing buffer, so
// what was drawn can be relied on only within the same animation frame.
PixelImage WebGlDevice::readViewPixels() {
  if (lost_) return {};
  flush();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  boundOutput_.reset();
  PixelImage image = readBound(width_, height_);
  bindOutput();
  return image;
}

}  // namespace engine::web

#include "WebGlDevice.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/PngCodec.h"
#include "engine/Stage.h"

namespace engine::web {

namespace {

// The stand-in for a missing picture: the desktop's magenta and white checks.
constexpr int kPlaceholderSide = 64;
constexpr int kPlaceholderCell = 8;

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

class WebGlTexture : public Texture {
 public:
  WebGlTexture(GLuint id, int pixelWidth, int pixelHeight, bool placeholder)
      : Texture(pixelWidth, pixelHeight, placeholder), id_(id) {}
  ~WebGlTexture() override { glDeleteTextures(1, &id_); }
  WebGlTexture(const WebGlTexture&) = delete;
  WebGlTexture& operator=(const WebGlTexture&) = delete;
  GLuint id() const { return id_; }

 private:
  GLuint id_;
};

class WebGlTarget : public RenderTarget {
 public:
  WebGlTarget(GLuint texture, GLuint framebuffer, int width, int height)
      : texture_(texture), framebuffer_(framebuffer), width_(width), height_(height) {}
  ~WebGlTarget() override {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
  }
  WebGlTarget(const WebGlTarget&) = delete;
  WebGlTarget& operator=(const WebGlTarget&) = delete;
  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }
  GLuint framebuffer() const { return framebuffer_; }

 private:
  GLuint texture_;
  GLuint framebuffer_;
  int width_;
  int height_;
};

GLuint compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  std::array<char, 512> log{};
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  error = std::string("shader does not compile: ") + log.data();
  glDeleteShader(shader);
  return 0;
}

GLuint link(std::string& error) {
  const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader, error);
  const GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_uv");
  glBindAttribLocation(program, 2, "a_color");
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  error = "shaders do not link";
  glDeleteProgram(program);
  return 0;
}

void applyBlend(BlendMode blend) {
  switch (blend) {
    case BlendMode::Normal:
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Add:
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case BlendMode::Multiply:
      glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
      break;
  }
}

const WebGlTexture* usable(const Texture& texture) {
  return dynamic_cast<const WebGlTexture*>(&texture);
}

bool isSaneImage(const PixelImage& image) {
  return image.width > 0 && image.height > 0 && image.width <= kMaxPictureSide &&
         image.height <= kMaxPictureSide &&
         image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

PixelImage checkerboard() {
  PixelImage image{kPlaceholderSide, kPlaceholderSide,
                   std::vector<std::uint8_t>(std::size_t(kPlaceholderSide) * kPlaceholderSide * 4)};
  for (int y = 0; y < kPlaceholderSide; ++y) {
    for (int x = 0; x < kPlaceholderSide; ++x) {
      const bool magenta = ((x / kPlaceholderCell + y / kPlaceholderCell) % 2) == 0;
      std::uint8_t* pixel = &image.rgba[(std::size_t(y) * kPlaceholderSide + x) * 4];
      pixel[0] = 255;
      pixel[1] = magenta ? 0 : 255;
      pixel[2] = 255;
      pixel[3] = 255;
    }
  }
  return image;
}

}  // namespace

std::unique_ptr<WebGlDevice> WebGlDevice::create(int width, int height, std::string& error) {
  const GLuint program = link(error);
  if (!program) return nullptr;
  GLuint vertexArray = 0;
  GLuint buffer = 0;
  glGenVertexArrays(1, &vertexArray);
  glGenBuffers(1, &buffer);
  if (!vertexArray || !buffer) {
    error = "no vertex buffer";
    glDeleteProgram(program);
    return nullptr;
  }
  return std::unique_ptr<WebGlDevice>(new WebGlDevice(program, vertexArray, buffer, width, height));
}

WebGlDevice::WebGlDevice(GLuint program, GLuint vertexArray, GLuint buffer, int width, int height)
    : program_(program),
      vertexArray_(vertexArray),
      buffer_(buffer),
      scaleUniform_(glGetUniformLocation(program, "u_size")),
      width_(width),
      height_(height) {
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "u_texture"), 0);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const auto stride = static_cast<GLsizei>(sizeof(GlVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(GlVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(GlVertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(GlVertex, r)));
  glEnable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSide_);
}

WebGlDevice::~WebGlDevice() {
  glDeleteBuffers(1, &buffer_);
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteProgram(program_);
}

void WebGlDevice::resize(int width, int height) {
  flush();
  width_ = width;
  height_ = height;
  if (targets_.empty()) bindOutput();
}

std::shared_ptr<Texture> WebGlDevice::createPlaceholder() {
  return upload(checkerboard(), true);
}

std::shared_ptr<Texture> WebGlDevice::createTextureFromPixels(const PixelImage& image) {
  // A tablet's GPU may take less than the core's largest picture.
  if (!isSaneImage(image) || image.width > maxTextureSide_ || image.height > maxTextureSide_) {
    return nullptr;
  }
  return upload(image, false);
}

std::shared_ptr<Texture> WebGlDevice::upload(const PixelImage& image, bool placeholder) {
  flush();
  GLuint id = 0;
  glGenTextures(1, &id);
  if (!id) return nullptr;
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Errors left from before are not this upload's.
  while (glGetError() != GL_NO_ERROR) {
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  if (glGetError() != GL_NO_ERROR) {
    // Out of GPU memory: no texture rather than a black one.
    glDeleteTextures(1, &id);
    return nullptr;
  }
  // As the desktop draws: linear filtering, edges clamped.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return std::make_shared<WebGlTexture>(id, image.width, image.height, placeholder);
}

void WebGlDevice::beginFrame(Color4 clear) {
  flush();
  bindOutput();
  glClearColor(clear.r / 255.0f, clear.g / 255.0f, clear.b / 255.0f, clear.a / 255.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void WebGlDevice::endFrame() {
  // The browser shows the drawing buffer when the animation frame returns.
  flush();
}

WebGlDevice::Mapping WebGlDevice::currentMapping() const {
  if (!targets_.empty()) {
    const Target& target = targets_.back();
    const auto width = static_cast<float>(target.width);
    const auto height = static_cast<float>(target.height);
    return {1, 1, width, height};
  }
  const Stage& stage = Stage::instance();
  const Size frame = stage.frameSize();
  const auto width = static_cast<float>(width_);
  const auto height = static_cast<float>(height_);
  if (frame.width <= 0 || frame.height <= 0) return {1, 1, width, height};
  // The stage maps design units to view pixels; the buffer may have more pixels than the view
  // (a high-density screen).
  return {stage.scaleX() * width / frame.width, stage.scaleY() * height / frame.height, width,
          height};
}

void WebGlDevice::drawTexture(const Texture& texture, const Affine& toDesign, Color4 color,
                              BlendFunc blend) {
  const WebGlTexture* picture = usable(texture);
  if (!picture) return;
  const Mapping mapping = currentMapping();
  const Size size = texture.size();
  auto corner = [&](float x, float y, float u, float v) {
    const Vec2 design = toDesign.apply({x, y});
    return GlVertex{design.x * mapping.sx,
                    mapping.height - design.y * mapping.sy,
                    u,
                    v,
                    color.r,
                    color.g,
                    color.b,
                    color.a};
  };
  // The picture's rectangle in design units, y up; texture row 0 is the picture's top.
  const GlVertex bottomLeft = corner(0, 0, 0, 1);
  const GlVertex bottomRight = corner(size.width, 0, 1, 1);
  const GlVertex topRight = corner(size.width, size.height, 1, 0);
  const GlVertex topLeft = corner(0, size.height, 0, 0);
  batchFor(picture->id(), nearestBlendMode(blend));
  batch_.insert(batch_.end(), {topLeft, bottomLeft, bottomRight, topLeft, bottomRight, topRight});
}

void WebGlDevice::drawTriangles(const Texture& texture, std::span<const Vertex> vertices,
                                BlendFunc blend) {
  const WebGlTexture* picture = usable(texture);
  if (!picture || vertices.size() < 3) return;
  const Mapping mapping = currentMapping();
  const std::size_t whole = vertices.size() - vertices.size() % 3;
  batchFor(picture->id(), nearestBlendMode(blend));
  for (const Vertex& v : vertices.first(whole)) {
    batch_.push_back({v.position.x * mapping.sx, mapping.height - v.position.y * mapping.sy, v.uv.x,
                      v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
  }
}

void WebGlDevice::batchFor(GLuint texture, BlendMode blend) {
  if (!batch_.empty() && (texture != batchTexture_ || blend != batchBlend_)) flush();
  batchTexture_ = texture;
  batchBlend_ = blend;
}

void WebGlDevice::flush() {
  if (batch_.empty()) return;
  const Mapping mapping = currentMapping();
  glUseProgram(program_);
  glBindVertexArray(vertexArray_);
  glUniform2f(scaleUniform_, mapping.width, mapping.height);
  glBindTexture(GL_TEXTURE_2D, batchTexture_);
  applyBlend(batchBlend_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(GlVertex)),
               batch_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
  batch_.clear();
}

std::unique_ptr<RenderTarget> WebGlDevice::createRenderTarget(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return nullptr;
  }
  flush();
  GLuint texture = 0;
  GLuint framebuffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  auto target = std::make_unique<WebGlTarget>(texture, framebuffer, width, height);
  bindOutput();
  if (!complete) return nullptr;
  return target;
}

void WebGlDevice::beginTarget(RenderTarget& target) {
  auto* glTarget = dynamic_cast<WebGlTarget*>(&target);
  if (!glTarget) return;
  flush();
  targets_.push_back({glTarget->framebuffer(), glTarget->pixelWidth(), glTarget->pixelHeight()});
  bindOutput();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}

void WebGlDevice::endTarget() {
  if (targets_.empty()) return;
  flush();
  targets_.pop_back();
  bindOutput();
}

void WebGlDevice::bindOutput() {
  if (targets_.empty()) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    return;
  }
  const Target& target = targets_.back();
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(0, 0, target.width, target.height);
}

PixelImage WebGlDevice::readBound(int width, int height) {
  PixelImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL's rows run bottom up; a picture's row 0 is its top.
  const std::size_t row = std::size_t(width) * 4;
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(image.rgba.begin() + y * row, image.rgba.begin() + (y + 1) * row,
                     image.rgba.begin() + (height - 1 - y) * row);
  }
  return image;
}

PixelImage WebGlDevice::readPixels(RenderTarget& target) {
  auto* glTarget = dynamic_cast<WebGlTarget*>(&target);
  if (!glTarget) return {};
  flush();
  glBindFramebuffer(GL_FRAMEBUFFER, glTarget->framebuffer());
  PixelImage image = readBound(glTarget->pixelWidth(), glTarget->pixelHeight());
  bindOutput();
  return image;
}

PixelImage WebGlDevice::readViewPixels() {
  flush();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  PixelImage image = readBound(width_, height_);
  bindOutput();
  return image;
}

}  // namespace engine::web

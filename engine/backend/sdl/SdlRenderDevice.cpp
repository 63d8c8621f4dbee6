#include "SdlRenderDevice.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/PngCodec.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

// A picture on one renderer; keeps the renderer alive while it lives. Its SDL textures are made
// from its source when it is first drawn and again after the renderer lost them.
class SdlTexture final : public Texture, public std::enable_shared_from_this<SdlTexture> {
 public:
  SdlTexture(std::shared_ptr<SdlContext> context, int pixelWidth, int pixelHeight, bool placeholder,
             PixelSource source)
      : Texture(pixelWidth, pixelHeight, placeholder, std::move(source)),
        context_(std::move(context)),
        serial_(++lastSerial) {
    context_->textures.insert(this);
  }
  ~SdlTexture() override {
    context_->textures.erase(this);
    release();
  }
  SdlTexture(const SdlTexture&) = delete;
  SdlTexture& operator=(const SdlTexture&) = delete;
  /// Makes the SDL textures from `surface`'s RGBA32 pixels (and, for an opaque picture, a copy
  /// in `viewCopyFormat` when that is not UNKNOWN); false when SDL cannot.
  bool fill(SDL_Surface* surface, Uint32 viewCopyFormat) const;
  /// True once filling was tried since the renderer last lost the pictures.
  bool tried() const { return tried_; }
  /// Lets go of the SDL textures and drawn copies; the next draw fills it again.
  void release() const {
    for (SDL_Texture* texture : {texture_, viewCopy_}) {
      if (texture) SDL_DestroyTexture(texture);
    }
    texture_ = nullptr;
    viewCopy_ = nullptr;
    tried_ = false;
    for (const DrawnCopy& copy : copies_) {
      if (copy.texture) SDL_DestroyTexture(copy.texture);
    }
    copies_.clear();
  }
  SDL_Texture* handle() const { return texture_; }
  /// The same pixels in the view's own format, for unblended copies into the view; null when
  /// there is none.
  SDL_Texture* viewCopy() const { return viewCopy_; }
  const SdlContext* owner() const { return context_.get(); }
  /// True when no pixel lets anything behind it show through.
  bool opaque() const { return opaque_; }
  /// Tells this picture from every other, even one made later at the same address.
  std::uint64_t serial() const { return serial_; }
  /// The entry for the copy drawn as `key` (added without a copy when there is none yet).
  DrawnCopy& copyFor(const CopyKey& key) const {
    for (DrawnCopy& copy : copies_) {
      if (copy.key == key) return copy;
    }
    return copies_.emplace_back(DrawnCopy{key, nullptr, 0});
  }
  bool hasCopies() const { return !copies_.empty(); }
  /// Drops the copies not drawn in `frame`.
  void dropCopiesUnusedIn(std::uint64_t frame) const {
    std::erase_if(copies_, [frame](const DrawnCopy& copy) {
      if (copy.lastFrame == frame) return false;
      if (copy.texture) SDL_DestroyTexture(copy.texture);
      return true;
    });
  }

 private:
  std::shared_ptr<SdlContext> context_;
  // Made when drawn, so changed by draws: what it shows comes from its source either way.
  mutable SDL_Texture* texture_ = nullptr;
  mutable SDL_Texture* viewCopy_ = nullptr;
  mutable bool opaque_ = false;
  mutable bool tried_ = false;
  std::uint64_t serial_;
  static inline std::atomic<std::uint64_t> lastSerial{0};
  // A drawing cache: it changes what a draw costs, never what it shows.
  mutable std::vector<DrawnCopy> copies_;
};

namespace {

using namespace blend;

// Cosine of the angle between the picture's two axes on screen above which the copy, which can
// only rotate and scale, would draw it visibly wrong.
constexpr float kSkewTolerance = 1e-4f;

class SdlRenderTarget final : public RenderTarget {
 public:
  SdlRenderTarget(std::shared_ptr<SdlContext> context, SDL_Texture* texture, int width, int height)
      : context_(std::move(context)), texture_(texture), width_(width), height_(height) {}
  ~SdlRenderTarget() override { SDL_DestroyTexture(texture_); }
  SdlRenderTarget(const SdlRenderTarget&) = delete;
  SdlRenderTarget& operator=(const SdlRenderTarget&) = delete;
  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }
  SDL_Texture* handle() const { return texture_; }
  const SdlContext* owner() const { return context_.get(); }

 private:
  std::shared_ptr<SdlContext> context_;
  SDL_Texture* texture_;
  int width_;
  int height_;
};

// A surface that reads `image`'s pixels in place (the image must outlive it).
SDL_Surface* surfaceOver(const PixelImage& image) {
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()),
                                            image.width, image.height, 32, image.width * 4,
                                            SDL_PIXELFORMAT_RGBA32);
}

SDL_BlendFactor sdlFactor(int glFactor, bool& known) {
  switch (glFactor) {
    case kZero:
      return SDL_BLENDFACTOR_ZERO;
    case kOne:
      return SDL_BLENDFACTOR_ONE;
    case kSrcColor:
      return SDL_BLENDFACTOR_SRC_COLOR;
    case kOneMinusSrcColor:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
    case kSrcAlpha:
      return SDL_BLENDFACTOR_SRC_ALPHA;
    case kOneMinusSrcAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    case kDstAlpha:
      return SDL_BLENDFACTOR_DST_ALPHA;
    case kOneMinusDstAlpha:
      return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
    case kDstColor:
      return SDL_BLENDFACTOR_DST_COLOR;
    case kOneMinusDstColor:
      return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
    default:
      known = false;
      return SDL_BLENDFACTOR_ONE;
  }
}

// SDL's built-in mode for the nearest mode to `blend`.
SDL_BlendMode nearestBuiltInMode(BlendFunc blend) {
  switch (nearestBlendMode(blend)) {
    case BlendMode::Add:
      return SDL_BLENDMODE_ADD;
    case BlendMode::Multiply:
      return SDL_BLENDMODE_MOD;
    case BlendMode::Normal:
      break;
  }
  return SDL_BLENDMODE_BLEND;
}

// True for the blends that draw a pixel of full alpha as it is, whatever lies behind it.
bool isNormalBlend(BlendFunc blend) {
  return blend == BlendFunc{kSrcAlpha, kOneMinusSrcAlpha} ||
         blend == BlendFunc{kOne, kOneMinusSrcAlpha};
}

void applyBlend(SDL_Texture* texture, BlendFunc blend) {
  const bool builtIn = isNormalBlend(blend) || blend.destination == kOne ||
                       blend == BlendFunc{kDstColor, kZero} || blend == BlendFunc{kZero, kSrcColor};
  if (!builtIn) {
    bool known = true;
    const SDL_BlendFactor source = sdlFactor(blend.source, known);
    const SDL_BlendFactor destination = sdlFactor(blend.destination, known);
    if (known) {
      const SDL_BlendMode custom = SDL_ComposeCustomBlendMode(
          source, destination, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
          SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
      // Renderers that cannot do the custom mode refuse it; then the nearest built-in one.
      if (SDL_SetTextureBlendMode(texture, custom) == 0) return;
    }
  }
  SDL_SetTextureBlendMode(texture, nearestBuiltInMode(blend));
}

// The mode `texture` draws `blend` with on its renderer.
SDL_BlendMode blendModeFor(SDL_Texture* texture, BlendFunc blend) {
  applyBlend(texture, blend);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &mode);
  return mode;
}

// Rounds angles that are a whole number of quarter turns away from exact, so the software
// renderer takes its exact paths for them.
double snapAngle(double degrees) {
  const double quarter = std::round(degrees / 90.0) * 90.0;
  return std::fabs(degrees - quarter) < 1e-3 ? quarter : degrees;
}

double toDegrees(float y, float x) {
  return std::atan2(y, x) * 180.0 / std::numbers::pi;
}

// True when every pixel of an RGBA32 surface has full alpha.
bool isOpaque(const SDL_Surface& surface) {
  const auto* row = static_cast<const std::uint8_t*>(surface.pixels);
  for (int y = 0; y < surface.h; ++y, row += surface.pitch) {
    for (int x = 0; x < surface.w; ++x) {
      if (row[x * 4 + 3] != 255) return false;
    }
  }
  return true;
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

// `surface` converted to `format` as a texture; null when there is no such format or it fails.
SDL_Texture* makeTextureIn(SDL_Renderer* renderer, SDL_Surface* surface, Uint32 format) {
  if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, format, 0);
  if (!converted) return nullptr;
  SDL_Texture* texture = makeTexture(renderer, converted);
  SDL_FreeSurface(converted);
  return texture;
}

// True when the view is a window's on the software renderer. That one keeps the frame's pixels
// between frames, so only what changed is drawn again. Its scaled and tinted copies are also
// several times slower than its plain one (it scales the whole picture again for every draw, and
// a 600 x 260 picture at opacity 254 costs it over a millisecond a frame), so a picture drawn at
// the same size and tint frame after frame gets a copy at that size with the tint in it, and
// later frames copy that one to one. A tint so multiplied in rounds otherwise, so a pixel may
// differ by a level or two from the tinted blend; the headless canvas keeps the tinted blend, so
// its frames stay as they were.
bool isSoftwareWindow(const SdlContext& context) {
  SDL_RendererInfo info{};
  return !context.canvas && context.window && SDL_GetRendererInfo(context.renderer, &info) == 0 &&
         std::strcmp(info.name, "software") == 0;
}

// The window's pixel format when the renderer copies rows into it as they are (only the
// software one does) and it is not the pictures' own: there an opaque picture keeps a copy in
// it, so its unblended copy into the view is a plain copy of memory (3 MB of memory for a full
// screen picture; per frame much faster than converting it). UNKNOWN otherwise, and for the
// headless canvas, where memory counts more than speed.
Uint32 viewCopyFormatOf(const SdlContext& context) {
  SDL_RendererInfo info{};
  if (!isSoftwareWindow(context) || SDL_GetRendererInfo(context.renderer, &info) != 0) {
    return SDL_PIXELFORMAT_UNKNOWN;
  }
  const Uint32 format = SDL_GetWindowPixelFormat(context.window);
  if (format == SDL_PIXELFORMAT_RGBA32 || SDL_BYTESPERPIXEL(format) != 4) {
    return SDL_PIXELFORMAT_UNKNOWN;
  }
  for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
    if (info.texture_formats[i] == format) return format;
  }
  return SDL_PIXELFORMAT_UNKNOWN;
}

}  // namespace

bool SdlTexture::fill(SDL_Surface* surface, Uint32 viewCopyFormat) const {
  release();
  tried_ = true;
  if (!surface) return false;
  opaque_ = isOpaque(*surface);
  texture_ = makeTexture(context_->renderer, surface);
  if (texture_ && opaque_) viewCopy_ = makeTextureIn(context_->renderer, surface, viewCopyFormat);
  return texture_ != nullptr;
}

SdlContext::~SdlContext() {
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  if (canvas) SDL_FreeSurface(canvas);
  if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SdlRenderDevice::SdlRenderDevice(std::shared_ptr<SdlContext> context)
    : context_(std::move(context)), viewCopyFormat_(viewCopyFormatOf(*context_)) {
  if (isSoftwareWindow(*context_)) {
    viewDraws_ = std::make_unique<ViewDraws>(context_->renderer, context_->window);
  }
}

void SdlRenderDevice::redrawWholeView() {
  if (viewDraws_) viewDraws_->forget();
}

void SdlRenderDevice::submit(const ViewDraw& draw, std::span<const SDL_Vertex> vertices,
                             const SdlTexture* picture) {
  if (viewDraws_ && targets_.empty()) {
    viewDraws_->add(draw, vertices, picture ? picture->shared_from_this() : nullptr);
  } else {
    runDraw(context_->renderer, draw, vertices, false);
  }
}

std::shared_ptr<Texture> SdlRenderDevice::createPlaceholder() {
  return std::make_shared<SdlTexture>(context_, kPlaceholderSide, kPlaceholderSide, true,
                                      checkerboard);
}

std::shared_ptr<Texture> SdlRenderDevice::createTextureFromPixels(const PixelImage& image) {
  if (!isSaneImage(image)) return nullptr;
  // SDL copies the pixels into the texture before this returns, so the image's own will do: a
  // copy of them would only raise the memory a screen's first build takes. Lost with the
  // renderer, they come back as the stand-in's checks unless the core draws them again.
  auto texture =
      std::make_shared<SdlTexture>(context_, image.width, image.height, false, PixelSource{});
  SDL_Surface* surface = surfaceOver(image);
  const bool made = texture->fill(surface, viewCopyFormat_);
  SDL_FreeSurface(surface);
  return made ? texture : nullptr;
}

std::shared_ptr<Texture> SdlRenderDevice::createTextureFromSource(int width, int height,
                                                                  PixelSource source) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return nullptr;
  }
  return std::make_shared<SdlTexture>(context_, width, height, false, std::move(source));
}

bool SdlRenderDevice::replacePixels(const Texture& texture, const PixelImage& image) {
  const auto* sdlTexture = dynamic_cast<const SdlTexture*>(&texture);
  if (!sdlTexture || sdlTexture->owner() != context_.get() || !isSaneImage(image) ||
      image.width != texture.pixelWidth() || image.height != texture.pixelHeight()) {
    return false;
  }
  SDL_Surface* surface = surfaceOver(image);
  const bool made = sdlTexture->fill(surface, viewCopyFormat_);
  SDL_FreeSurface(surface);
  // Draws of the picture look as before to the changed-area check, but show other pixels.
  redrawWholeView();
  return made;
}

void SdlRenderDevice::picturesLost() {
  for (const SdlTexture* texture : context_->textures) texture->release();
  redrawWholeView();
  countPictureLoss();
}

void SdlRenderDevice::beginFrame(Color4 clear) {
  ++frame_;
  targets_.clear();
  targetHeights_.clear();
  SDL_SetRenderTarget(context_->renderer, nullptr);
  if (viewDraws_) viewDraws_->beginFrame();
  // Cleared at the first draw, or not at all when that draw covers the whole view.
  pendingClear_ = clear;
}

void SdlRenderDevice::clearIfPending() {
  if (!pendingClear_) return;
  // Still drawing into the view: any switch to a render target clears first.
  ViewDraw fill;
  fill.color = *pendingClear_;
  pendingClear_.reset();
  submit(fill, {}, nullptr);
}

bool SdlRenderDevice::coversView(const SDL_FRect& rect) const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(context_->renderer, &width, &height);
  return targets_.empty() && rect.x == 0 && rect.y == 0 && rect.w >= static_cast<float>(width) &&
         rect.h >= static_cast<float>(height);
}

void SdlRenderDevice::endFrame() {
  clearIfPending();
  if (viewDraws_) {
    viewDraws_->endFrame();
    dropUnusedCopies();
  } else {
    SDL_RenderPresent(context_->renderer);
  }
}

Affine SdlRenderDevice::currentMapping() const {
  if (!targetHeights_.empty()) {
    return {1, 0, 0, -1, 0, static_cast<float>(targetHeights_.back())};
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(context_->renderer, &width, &height);
  // The stage places the view in the output: more pixels than the view in a HiDPI window, bars
  // beside it once the window changed its aspect.
  return Stage::instance().view().designToOutput(
      {static_cast<float>(width), static_cast<float>(height)});
}

const SdlTexture* SdlRenderDevice::usableTexture(const Texture& texture) const {
  const auto* sdlTexture = dynamic_cast<const SdlTexture*>(&texture);
  if (!sdlTexture || sdlTexture->owner() != context_.get()) return nullptr;
  if (!sdlTexture->tried()) {
    // The pixels live only while SDL copies them in.
    PixelImage image = sdlTexture->pixelsFromSource();
    if (!isSaneImage(image)) image = checkerboard();
    SDL_Surface* surface = surfaceOver(image);
    sdlTexture->fill(surface, viewCopyFormat_);
    SDL_FreeSurface(surface);
  }
  return sdlTexture->handle() ? sdlTexture : nullptr;
}

void SdlRenderDevice::drawTexture(const Texture& texture, const Affine& toDesign, Color4 color,
                                  BlendFunc blend) {
  const SdlTexture* sdlTexture = usableTexture(texture);
  if (!sdlTexture || color.a == 0) return;
  const int pixelWidth = texture.pixelWidth();
  const int pixelHeight = texture.pixelHeight();
  const Affine toPixels = currentMapping();
  const Size size = texture.size();
  // Texel space (row 0 at the top) -> the picture's design rectangle -> design -> pixels.
  const Affine fromTexels{size.width / static_cast<float>(pixelWidth),    0, 0,
                          -size.height / static_cast<float>(pixelHeight), 0, size.height};
  const Affine texelToPixel = toPixels * toDesign * fromTexels;

  const float axisX = std::hypot(texelToPixel.a, texelToPixel.b);
  const float axisY = std::hypot(texelToPixel.c, texelToPixel.d);
  if (axisX < 1e-6f || axisY < 1e-6f) return;
  ViewDraw draw;
  draw.picture = sdlTexture->serial();
  draw.handle = sdlTexture->handle();
  draw.pixelWidth = pixelWidth;
  draw.pixelHeight = pixelHeight;
  draw.tint = color;
  draw.color = color;
  draw.blend = blendModeFor(draw.handle, blend);
  const float cosine =
      (texelToPixel.a * texelToPixel.c + texelToPixel.b * texelToPixel.d) / (axisX * axisY);
  if (std::fabs(cosine) > kSkewTolerance) {
    clearIfPending();
    drawGeometry(draw, texelToPixel, *sdlTexture);
    return;
  }

  // Rotate-and-scale copy. A mirrored transform is a flip plus a rotation; pick the flip that
  // leaves the smaller rotation.
  const float det = texelToPixel.a * texelToPixel.d - texelToPixel.b * texelToPixel.c;
  double angle = toDegrees(texelToPixel.b, texelToPixel.a);
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  if (det < 0) {
    const double mirrored = toDegrees(-texelToPixel.b, -texelToPixel.a);
    if (std::fabs(mirrored) < std::fabs(angle)) {
      angle = mirrored;
      flip = SDL_FLIP_HORIZONTAL;
    } else {
      flip = SDL_FLIP_VERTICAL;
    }
  }
  const Vec2 centre = texelToPixel.apply({pixelWidth * 0.5f, pixelHeight * 0.5f});
  const float width = pixelWidth * axisX;
  const float height = pixelHeight * axisY;
  draw.destination = {centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
  draw.angle = snapAngle(angle);
  draw.flip = flip;
  // The software renderer's plain copy is much cheaper than its rotating one.
  const bool plainCopy = draw.angle == 0 && flip == SDL_FLIP_NONE;
  draw.kind = plainCopy ? ViewDraw::Kind::Copy : ViewDraw::Kind::CopyEx;
  // An opaque picture at full opacity drawn one texel to one pixel hides what is behind it
  // exactly, so blending it would only cost time. Scaled copies keep the blend: the software
  // renderer would filter an unblended one differently.
  const bool hides = plainCopy && sdlTexture->opaque() && color.a == 255 && isNormalBlend(blend);
  const bool fromCopy = viewDraws_ && targets_.empty() &&
                        useDrawnCopy(draw, *sdlTexture, isNormalBlend(blend), hides);
  const bool oneToOne = static_cast<int>(draw.destination.w) == draw.pixelWidth &&
                        static_cast<int>(draw.destination.h) == draw.pixelHeight;
  if (hides && oneToOne) {
    if (!fromCopy && targets_.empty() && sdlTexture->viewCopy()) {
      draw.handle = sdlTexture->viewCopy();
    }
    draw.blend = SDL_BLENDMODE_NONE;
    // Every pixel of the view is drawn over: clearing it first would be wasted.
    if (coversView(draw.destination)) pendingClear_.reset();
  }
  clearIfPending();
  submit(draw, {}, sdlTexture);
}

bool SdlRenderDevice::useDrawnCopy(ViewDraw& draw, const SdlTexture& texture, bool normalBlend,
                                   bool hides) {
  // SDL places a copy at whole pixels, cutting the size toward zero.
  const auto width = static_cast<int>(draw.destination.w);
  const auto height = static_cast<int>(draw.destination.h);
  constexpr Color4 kWhite{255, 255, 255, 255};
  const bool foldTint = normalBlend && draw.color != kWhite;
  const bool scaled = width != draw.pixelWidth || height != draw.pixelHeight;
  if ((!scaled && !foldTint) || width < 1 || height < 1) return false;
  SDL_Texture* copy = steadyCopy(texture, {foldTint ? draw.color : kWhite, width, height, hides});
  if (!copy) return false;
  draw.handle = copy;
  draw.pixelWidth = width;
  draw.pixelHeight = height;
  draw.destination.w = static_cast<float>(width);
  draw.destination.h = static_cast<float>(height);
  if (foldTint) draw.color = kWhite;
  return true;
}

SDL_Texture* SdlRenderDevice::steadyCopy(const SdlTexture& texture, const CopyKey& key) {
  if (!texture.hasCopies()) withCopies_.push_back(texture.weak_from_this());
  DrawnCopy& entry = texture.copyFor(key);
  // A size or tint that changes every frame (a pulse, a fade) would cost a copy a frame.
  const bool steady = entry.lastFrame != 0 && entry.lastFrame + 1 == frame_;
  entry.lastFrame = frame_;
  if (!entry.texture && steady) entry.texture = makeDrawnCopy(texture, key);
  return entry.texture;
}

SDL_Texture* SdlRenderDevice::makeDrawnCopy(const SdlTexture& texture, const CopyKey& key) {
  SDL_Renderer* renderer = context_->renderer;
  SDL_Texture* source = texture.handle();
  // In the picture's own format SDL scales it exactly as it does for a scaled draw.
  Uint32 format = viewCopyFormat_;
  if ((!key.viewFormat || format == SDL_PIXELFORMAT_UNKNOWN) &&
      SDL_QueryTexture(source, &format, nullptr, nullptr, nullptr) != 0) {
    return nullptr;
  }
  SDL_Texture* copy =
      SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, key.width, key.height);
  if (!copy) return nullptr;
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  if (SDL_SetRenderTarget(renderer, copy) != 0) {
    SDL_DestroyTexture(copy);
    return nullptr;
  }
  SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(source, key.tint.r, key.tint.g, key.tint.b);
  SDL_SetTextureAlphaMod(source, key.tint.a);
  SDL_RenderCopy(renderer, source, nullptr, nullptr);
  SDL_SetRenderTarget(renderer, previous);
  SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(copy, SDL_ScaleModeLinear);
  return copy;
}

void SdlRenderDevice::dropUnusedCopies() {
  std::erase_if(withCopies_, [this](const std::weak_ptr<const SdlTexture>& held) {
    const auto texture = held.lock();
    if (!texture) return true;
    texture->dropCopiesUnusedIn(frame_);
    return !texture->hasCopies();
  });
}

void SdlRenderDevice::drawGeometry(ViewDraw draw, const Affine& texelToPixel,
                                   const SdlTexture& texture) {
  const Color4 c = draw.color;
  const SDL_Color tint{c.r, c.g, c.b, c.a};
  const float width = static_cast<float>(draw.pixelWidth);
  const float height = static_cast<float>(draw.pixelHeight);
  const auto corner = [&](float u, float v) {
    const Vec2 p = texelToPixel.apply({u * width, v * height});
    return SDL_Vertex{{p.x, p.y}, tint, {u, v}};
  };
  const SDL_Vertex topLeft = corner(0, 0);
  const SDL_Vertex bottomRight = corner(1, 1);
  const std::array<SDL_Vertex, 6> triangles{topLeft, corner(1, 0), bottomRight,
                                            topLeft, bottomRight,  corner(0, 1)};
  // The vertex colours carry tint and opacity.
  draw.kind = ViewDraw::Kind::Geometry;
  draw.color = {255, 255, 255, 255};
  submit(draw, triangles, &texture);
}

void SdlRenderDevice::drawTriangles(const Texture& texture, std::span<const Vertex> vertices,
                                    BlendFunc blend) {
  const SdlTexture* sdlTexture = usableTexture(texture);
  if (!sdlTexture || vertices.size() < 3) return;
  const Affine toPixels = currentMapping();
  std::vector<SDL_Vertex> converted;
  converted.reserve(vertices.size() - vertices.size() % 3);
  for (std::size_t i = 0; i + 3 <= vertices.size(); i += 3) {
    for (std::size_t k = i; k < i + 3; ++k) {
      const Vertex& v = vertices[k];
      const Vec2 pixel = toPixels.apply(v.position);
      converted.push_back(
          {{pixel.x, pixel.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {v.uv.x, v.uv.y}});
    }
  }
  ViewDraw draw;
  draw.kind = ViewDraw::Kind::Geometry;
  draw.picture = sdlTexture->serial();
  draw.handle = sdlTexture->handle();
  draw.pixelWidth = texture.pixelWidth();
  draw.pixelHeight = texture.pixelHeight();
  draw.color = {255, 255, 255, 255};
  draw.blend = blendModeFor(draw.handle, blend);
  clearIfPending();
  submit(draw, converted, sdlTexture);
}

std::unique_ptr<RenderTarget> SdlRenderDevice::createRenderTarget(int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return nullptr;
  }
  SDL_Texture* texture = SDL_CreateTexture(context_->renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, width, height);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return std::make_unique<SdlRenderTarget>(context_, texture, width, height);
}

SDL_Texture* SdlRenderDevice::targetTexture(RenderTarget& target) const {
  auto* sdlTarget = dynamic_cast<SdlRenderTarget*>(&target);
  if (!sdlTarget || sdlTarget->owner() != context_.get()) return nullptr;
  return sdlTarget->handle();
}

void SdlRenderDevice::beginTarget(RenderTarget& target) {
  clearIfPending();
  SDL_Texture* texture = targetTexture(target);
  if (!texture || SDL_SetRenderTarget(context_->renderer, texture) != 0) return;
  targets_.push_back(texture);
  targetHeights_.push_back(target.pixelHeight());
  SDL_SetRenderDrawBlendMode(context_->renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(context_->renderer, 0, 0, 0, 0);
  SDL_RenderClear(context_->renderer);
}

void SdlRenderDevice::endTarget() {
  if (targets_.empty()) return;
  targets_.pop_back();
  targetHeights_.pop_back();
  SDL_SetRenderTarget(context_->renderer, targets_.empty() ? nullptr : targets_.back());
}

PixelImage SdlRenderDevice::readCurrent(int width, int height) {
  PixelImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  if (SDL_RenderReadPixels(context_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(),
                           width * 4) != 0) {
    return {};
  }
  return image;
}

PixelImage SdlRenderDevice::readPixels(RenderTarget& target) {
  clearIfPending();
  SDL_Texture* texture = targetTexture(target);
  if (!texture) return {};
  SDL_Texture* previous = SDL_GetRenderTarget(context_->renderer);
  if (SDL_SetRenderTarget(context_->renderer, texture) != 0) return {};
  PixelImage image = readCurrent(target.pixelWidth(), target.pixelHeight());
  SDL_SetRenderTarget(context_->renderer, previous);
  return image;
}

PixelImage SdlRenderDevice::readViewPixels() {
  clearIfPending();
  if (viewDraws_) viewDraws_->drawThrough();
  SDL_Texture* previous = SDL_GetRenderTarget(context_->renderer);
  SDL_SetRenderTarget(context_->renderer, nullptr);
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(context_->renderer, &width, &height);
  PixelImage image = width > 0 && height > 0 ? readCurrent(width, height) : PixelImage{};
  SDL_SetRenderTarget(context_->renderer, previous);
  return image;
}

std::unique_ptr<RenderDevice> createHeadlessDevice(int width, int height, std::string& error) {
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    error = "headless view size " + std::to_string(width) + "x" + std::to_string(height) +
            " is out of range";
    return nullptr;
  }
  auto context = std::make_shared<SdlContext>();
  context->canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (context->canvas) context->renderer = SDL_CreateSoftwareRenderer(context->canvas);
  if (!context->renderer) {
    error = std::string("cannot create the off-screen renderer: ") + SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SdlRenderDevice>(std::move(context));
}

}  // namespace engine::sdl

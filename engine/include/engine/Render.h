// The drawing seam between the engine core and a backend. The core never sees backend types.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

struct PixelImage;

/// Gives a picture's pixels when a device needs them; an empty image when they cannot be had
/// (the source logs why).
using PixelSource = std::function<PixelImage()>;

/// A picture uploaded to a backend. Its size is in design units: its pixels over its density
/// (a 2x picture counts half its pixels).
class Texture {
 public:
  virtual ~Texture() = default;
  Size size() const {
    return {static_cast<float>(pixelWidth_) / density_,
            static_cast<float>(pixelHeight_) / density_};
  }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  /// Pixels per design unit: 1, or 2 for a 2x picture. The core sets it when it makes the
  /// texture, before anything draws it; a backend never needs to know.
  float density() const { return density_; }
  void setDensity(float density) { density_ = density; }
  /// True for the stand-in shown when the picture was missing or broken.
  bool isPlaceholder() const { return placeholder_; }
  /// The picture's pixels from its source (read and decoded again by the core); empty when it
  /// has none or they cannot be had.
  PixelImage pixelsFromSource() const;

 protected:
  Texture(int pixelWidth, int pixelHeight, bool placeholder, PixelSource source = {})
      : pixelWidth_(pixelWidth),
        pixelHeight_(pixelHeight),
        placeholder_(placeholder),
        source_(std::move(source)) {}

 private:
  int pixelWidth_;
  int pixelHeight_;
  float density_ = 1.0f;
  bool placeholder_;
  PixelSource source_;
};

/// GL's blend factors by their numbers, as particle files write them.
namespace blend {
inline constexpr int kZero = 0;
inline constexpr int kOne = 1;
inline constexpr int kSrcColor = 0x300;
inline constexpr int kOneMinusSrcColor = 0x301;
inline constexpr int kSrcAlpha = 0x302;
inline constexpr int kOneMinusSrcAlpha = 0x303;
inline constexpr int kDstAlpha = 0x304;
inline constexpr int kOneMinusDstAlpha = 0x305;
inline constexpr int kDstColor = 0x306;
inline constexpr int kOneMinusDstColor = 0x307;
}  // namespace blend

/// A source and a destination blend factor (see `blend`); straight alpha blending unless told.
struct BlendFunc {
  int source = blend::kSrcAlpha;
  int destination = blend::kOneMinusSrcAlpha;
  friend bool operator==(BlendFunc, BlendFunc) = default;
};

/// The blends every device can draw pictures (straight alpha) with: normal, adding onto what
/// lies behind, and multiplying it.
enum class BlendMode { Normal, Add, Multiply };

/// The mode closest to `blend`: "premultiplied" normal blending is plain alpha blending for
/// straight-alpha pictures, and any blend that adds onto the destination is additive. Devices
/// that cannot draw `blend` itself draw this, so frames agree across platforms.
BlendMode nearestBlendMode(BlendFunc blend);

/// One corner of a textured triangle: position in design units, texture coordinate in [0, 1]
/// (v = 0 at the picture's top), colour multiplied with the texel.
struct Vertex {
  Vec2 position;
  Vec2 uv;
  Color4 color;
};

/// Draws of one frame that a device holds for the next, so that a part of the scene in which
/// nothing changed is drawn again without being walked. Names nothing (`frame` 0) when the
/// device keeps no draws.
struct KeptDraws {
  std::uint64_t frame = 0;
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

/// An off-screen picture that can be drawn into and saved.
class RenderTarget {
 public:
  virtual ~RenderTarget() = default;
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
};

/// RGBA pixels, row 0 at the top.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

/// The side in pixels of the stand-in every device draws for a picture it cannot.
inline constexpr int kPlaceholderSide = 64;
/// The stand-in's pixels: magenta and white checks of 8 pixels.
PixelImage checkerboard();
/// True when `image` has a size from 1 to kMaxPictureSide a side and the pixels for it.
bool isSaneImage(const PixelImage& image);

/// What a backend offers the core for drawing. All positions are in design units; the device
/// maps them to pixels with the view's exact-fit scale (or 1:1 into a render target).
class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  /// A visible stand-in of fixed size for a missing or broken picture.
  virtual std::shared_ptr<Texture> createPlaceholder() = 0;
  /// A texture of `image`'s RGBA pixels at density 1. Pictures reach a device as pixels the core
  /// decoded, never as files. Null when the image has no pixels, is more than kMaxPictureSide on
  /// a side (engine/PngCodec.h), holds fewer or more bytes than its size says, or the device
  /// cannot hold it.
  virtual std::shared_ptr<Texture> createTextureFromPixels(const PixelImage& image) = 0;
  /// A texture of `width` x `height` pixels at density 1 whose pixels the device takes from
  /// `source` when it is first drawn, and again whenever it lost them (a lost GPU context); it
  /// keeps no copy of them. Pixels of another size are drawn stretched to this one; none (a
  /// file gone bad) draw as the placeholder's checks. Null when the size is not sane or the
  /// device cannot hold it.
  virtual std::shared_ptr<Texture> createTextureFromSource(int width, int height,
                                                           PixelSource source) = 0;
  /// Uploads `image` as `texture`'s pixels now, in place of what it holds or lost (a picture
  /// drawn at run time, drawn again after the device lost it). False when the texture is not
  /// this device's, the image is not sane or not the texture's size, or the device cannot take
  /// it now (the texture then draws as the placeholder's checks).
  virtual bool replacePixels(const Texture& texture, const PixelImage& image) = 0;
  /// How often the device has lost its pictures' pixels and could take them again (a reset
  /// renderer, a lost context given back); the core draws the pictures drawn at run time again
  /// when it grows.
  std::uint64_t pictureLosses() const { return pictureLosses_; }

  /// Starts a frame on the view: clears it to `clear`.
  virtual void beginFrame(Color4 clear) = 0;
  /// Shows what was drawn since beginFrame.
  virtual void endFrame() = 0;

  /// Draws `texture`'s whole picture: `toDesign` maps the picture's rectangle (0,0)-(size) in
  /// design units to design space; `color` multiplies the texels (alpha = opacity).
  virtual void drawTexture(const Texture& texture, const Affine& toDesign, Color4 color,
                           BlendFunc blend) = 0;
  /// Draws textured triangles (three vertices each).
  virtual void drawTriangles(const Texture& texture, std::span<const Vertex> vertices,
                             BlendFunc blend) = 0;

  /// Where the draws made from now on begin, to be kept with keepUntilNow. A device that keeps
  /// no draws names nothing.
  virtual KeptDraws keepFromNow() { return {}; }
  /// Ends `kept` (from keepFromNow) at the draws made so far; it names nothing when they cannot
  /// be drawn again as they are (drawn into a render target).
  virtual void keepUntilNow(KeptDraws& /*kept*/) {}
  /// True when drawKept(kept) would draw.
  virtual bool canDrawKept(const KeptDraws& /*kept*/) const { return false; }
  /// Makes the draws `kept` names in the frame before again, in their order, and names them in
  /// this frame. False, drawing nothing, when the device no longer holds them: they are not of
  /// the frame before, the view's size or a picture changed since, or a target is being drawn.
  virtual bool drawKept(KeptDraws& /*kept*/) { return false; }

  /// An off-screen picture of `width` x `height` pixels, one pixel per design unit; null on
  /// failure.
  virtual std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) = 0;
  /// Sends drawing into `target` (cleared to transparent) until endTarget.
  virtual void beginTarget(RenderTarget& target) = 0;
  virtual void endTarget() = 0;
  /// Reads a render target's pixels back.
  virtual PixelImage readPixels(RenderTarget& target) = 0;
  /// Reads the view's pixels back (for screenshots; the core encodes them).
  virtual PixelImage readViewPixels() = 0;

 protected:
  /// Called by the backend once its pictures' pixels are gone and it can take them again.
  void countPictureLoss() { ++pictureLosses_; }

 private:
  std::uint64_t pictureLosses_ = 0;
};

}  // namespace engine

#include "engine/Render.h"

namespace engine {

namespace {

// GL blend factors as particle files write them.
constexpr int kZero = 0;
constexpr int kOne = 1;
constexpr int kSrcColor = 0x300;
constexpr int kDstColor = 0x306;

}  // namespace

PixelImage Texture::pixelsFromSource() const {
  return source_ ? source_() : PixelImage{};
}

BlendMode nearestBlendMode(BlendFunc blend) {
  if (blend.destination == kOne) return BlendMode::Add;
  if ((blend.source == kDstColor && blend.destination == kZero) ||
      (blend.source == kZero && blend.destination == kSrcColor)) {
    return BlendMode::Multiply;
  }
  return BlendMode::Normal;
}

}  // namespace engine

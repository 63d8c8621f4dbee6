#include "engine/Render.h"

namespace engine {

PixelImage Texture::pixelsFromSource() const {
  return source_ ? source_() : PixelImage{};
}

BlendMode nearestBlendMode(BlendFunc f) {
  using namespace blend;
  if (f.destination == kOne) return BlendMode::Add;
  if ((f.source == kDstColor && f.destination == kZero) ||
      (f.source == kZero && f.destination == kSrcColor)) {
    return BlendMode::Multiply;
  }
  return BlendMode::Normal;
}

}  // namespace engine

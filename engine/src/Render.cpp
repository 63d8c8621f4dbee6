#include "engine/Render.h"

#include "engine/PngCodec.h"

namespace engine {

namespace {

constexpr int kPlaceholderCell = 8;

}  // namespace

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

bool isSaneImage(const PixelImage& image) {
  return image.width > 0 && image.height > 0 && image.width <= kMaxPictureSide &&
         image.height <= kMaxPictureSide &&
         image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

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

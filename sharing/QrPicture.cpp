#include "QrPicture.h"

#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/PngCodec.h"

namespace sharing {

namespace {

constexpr std::uint8_t kDark = 0;
constexpr std::uint8_t kLight = 255;

struct SymbolFree {
  void operator()(QRcode* symbol) const { QRcode_free(symbol); }
};

void paintModule(engine::PixelImage& image, int column, int row, int modulePixels) {
  for (int y = row * modulePixels; y < (row + 1) * modulePixels; ++y) {
    auto pixel = image.rgba.begin() + (static_cast<std::ptrdiff_t>(y) * image.width +
                                       static_cast<std::ptrdiff_t>(column) * modulePixels) *
                                          4;
    for (int x = 0; x < modulePixels; ++x, pixel += 4) std::fill_n(pixel, 3, kDark);
  }
}

}  // namespace

std::optional<engine::PixelImage> qrPicture(std::string_view text, float density) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  if (!(density > 0) || !std::isfinite(density)) return std::nullopt;
  const std::string terminated(text);
  // Case-sensitive, as a code's letters are.
  const std::unique_ptr<QRcode, SymbolFree> symbol(
      QRcode_encodeString(terminated.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!symbol) return std::nullopt;
  const int modulePixels = std::max(1, static_cast<int>(std::lround(kQrModuleUnits * density)));
  const int modules = symbol->width + 2 * kQrQuietModules;
  if (modules > engine::kMaxPictureSide / modulePixels) return std::nullopt;
  engine::PixelImage image;
  image.width = image.height = modules * modulePixels;
  image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, kLight);
  for (int row = 0; row < symbol->width; ++row) {
    for (int column = 0; column < symbol->width; ++column) {
      // The low bit of each module's byte is its colour: 1 dark.
      if (symbol->data[row * symbol->width + column] & 1) {
        paintModule(image, column + kQrQuietModules, row + kQrQuietModules, modulePixels);
      }
    }
  }
  return image;
}

}  // namespace sharing

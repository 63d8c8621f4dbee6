#include "AssetSupport.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace assets_test {

std::string assetPath(const std::string& name) {
  return std::string(FT_ASSETS_DIR) + "/" + name;
}

const std::vector<assets::PictureEntry>& pictureTable() {
  static const auto table = assets::readPictureTable(FT_SIZES_FILE);
  return table;
}

Rgba Picture::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  return pixels[static_cast<size_t>(y) * width + x];
}

Picture loadPicture(const std::string& path) {
  Picture picture;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return picture;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return picture;
  picture.width = rgba->w;
  picture.height = rgba->h;
  picture.pixels.resize(static_cast<size_t>(rgba->w) * rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x) {
      picture.pixels[static_cast<size_t>(y) * rgba->w + x] = {row[4 * x], row[4 * x + 1],
                                                              row[4 * x + 2], row[4 * x + 3]};
    }
  }
  SDL_FreeSurface(rgba);
  return picture;
}

Rgba Placement::atLayer(double x, double y) const {
  const double px = (x - centreX) * density + picture->width / 2.0;
  const double py = (centreY - y) * density + picture->height / 2.0;
  return picture->at(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
}

double luminance(Rgba colour) {
  auto linear = [](uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace assets_test

// Helpers of the asset tests: the built assets directory, pictures decoded with SDL2_image into
// plain RGBA pixels, and the placement of a sprite's picture in the play layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AssetTable.h"

namespace assets_test {

/// Path of a built asset, e.g. assetPath("Start.png") or assetPath("2x/Start.png").
std::string assetPath(const std::string& name);

/// The picture table of the sources.
const std::vector<assets::PictureEntry>& pictureTable();

struct Rgba {
  uint8_t r, g, b, a;
};

/// A decoded picture; pixels outside it read as fully transparent.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
  Rgba at(int x, int y) const;
};

/// Decodes `path` with SDL2_image; an empty picture (width 0) when it cannot.
Picture loadPicture(const std::string& path);

/// A sprite's picture standing centred at (`centreX`, `centreY`) in the play layer, with
/// `density` pixels per design unit (1 or 2): the pixel under a layer point.
struct Placement {
  double centreX;
  double centreY;
  const Picture* picture;
  double density = 1;
  Rgba atLayer(double x, double y) const;
};

/// WCAG relative luminance of a colour, 0 (black) to 1 (white).
double luminance(Rgba colour);

/// WCAG contrast ratio between two luminances, 1 to 21.
double contrast(double a, double b);

}  // namespace assets_test

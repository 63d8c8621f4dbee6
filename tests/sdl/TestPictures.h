// Small pictures made at test time, and pixel helpers for the SDL backend tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/DrawnTextures.h"
#include "engine/Render.h"

namespace sdltest {

/// A picture whose pixel (x, y) (row 0 at the top) is `colour(x, y)`.
engine::PixelImage makeImage(int width, int height,
                             const std::function<engine::Color4(int x, int y)>& colour);
engine::PixelImage solidImage(int width, int height, engine::Color4 colour);
/// How a noise picture's alpha is made.
enum class NoiseAlpha {
  Opaque,  ///< 255 everywhere.
  Any,     ///< Hashed like the colour channels.
  Mixed,   ///< Mostly fully transparent or opaque, some in between, as in real pictures.
};
/// Hashed noise in every colour channel, the same for the same `seed`.
engine::PixelImage noiseImage(int width, int height, unsigned seed, NoiseAlpha alpha);
engine::Color4 pixelAt(const engine::PixelImage& image, int x, int y);
/// True when every channel differs by at most `tolerance`.
bool near(engine::Color4 a, engine::Color4 b, int tolerance);

/// A drawing of a sprite of `width` x `height` pixels of `colour` made from pixels, as a road is
/// stamped: there is no file to read it from again.
engine::PictureDrawing solidDrawing(int width, int height, engine::Color4 colour);

/// Writes `image` as a PNG file through SDL2_image.
void writePng(const engine::PixelImage& image, const std::filesystem::path& path);
/// The PNG file bytes of `image`.
std::vector<std::uint8_t> pngBytes(const engine::PixelImage& image);
/// A fresh empty folder under the system's temporary folder.
std::filesystem::path freshFolder(const std::string& name);

}  // namespace sdltest

// QR pictures of links, for a phone or tablet camera across a table to open.
#pragma once

#include <optional>
#include <string_view>

#include "engine/Render.h"

namespace sharing {

/// Design units a side of one module: a link of a typical road (a symbol of about 57 modules)
/// is a picture of about 390 units, read from a metre away.
inline constexpr int kQrModuleUnits = 6;
/// Light modules around the symbol on every side, as readers need.
inline constexpr int kQrQuietModules = 4;

/// `text` as a QR symbol (error correction level M, the smallest symbol that holds it): dark
/// modules on white, the quiet zone included, kQrModuleUnits times `density` pixels a module
/// (at least one). Nothing when `text` is empty or holds a NUL, the density is not above 0, the
/// text is too long for any symbol or the picture would pass engine::kMaxPictureSide.
std::optional<engine::PixelImage> qrPicture(std::string_view text, float density);

}  // namespace sharing

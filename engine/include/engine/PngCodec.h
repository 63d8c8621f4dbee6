// PNG pictures read and written in one place for every backend: the check of a file's header,
// the decoder (any colour type and bit depth to 8-bit RGBA) and the encoder. A backend is handed
// pixels and never sees PNG bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Render.h"

namespace engine {

/// Largest picture side decoded or encoded, in pixels.
inline constexpr int kMaxPictureSide = 8192;
/// Most pixels a picture decoded may hold (32 MiB as RGBA), whatever its sides: what a larger
/// header asks for is refused before any of its data is unpacked.
inline constexpr std::uint64_t kMaxPicturePixels = 4096 * 2048;

/// What a PNG's header says, or why the bytes are not a PNG worth decoding.
struct PngHeader {
  int width = 0;
  int height = 0;
  /// Empty for a sane header; otherwise the fault, worded to follow the picture's name
  /// ("is not a PNG").
  std::string fault;
};

/// Reads the signature and the header chunk, decoding nothing: a fault when the bytes do not
/// start like a PNG or the size is zero, more than `maxSide` pixels on a side or more than
/// kMaxPicturePixels in all.
PngHeader readPngHeader(std::span<const std::uint8_t> png, int maxSide = kMaxPictureSide);

/// Checks the whole file as decodePng does before it unpacks anything (the header, every chunk's
/// checksum and kind, the end chunk) without unpacking the pixels: the header, or the fault
/// decodePng would give for those.
PngHeader checkPng(std::span<const std::uint8_t> png, int maxSide = kMaxPictureSide);

/// The pixels of a PNG, or the fault that kept it from being decoded.
struct DecodedPng {
  PixelImage image;   ///< 8-bit RGBA, row 0 at the top; empty on a fault.
  std::string fault;  ///< Empty on success; otherwise worded to follow the picture's name.
};

/// Decodes a PNG of any colour type and bit depth: 16-bit channels keep their high byte,
/// palettes, grey and key-colour transparency become RGBA. Refused (with a fault) are bytes whose
/// header readPngHeader refuses, that end before their end chunk, whose header, palette, data or
/// end chunk has a wrong checksum, or that hold a critical chunk the format does not define. An
/// ancillary chunk with a wrong checksum is left out, as the format asks.
DecodedPng decodePng(std::span<const std::uint8_t> png, int maxSide = kMaxPictureSide);

/// `image` as the bytes of a PNG with alpha; nothing when it has no pixels, is more than
/// kMaxPictureSide on a side or holds fewer or more bytes than its size says.
std::optional<std::vector<std::uint8_t>> encodePng(const PixelImage& image);

}  // namespace engine

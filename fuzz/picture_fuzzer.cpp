// Pictures as the engine reads them: PNG bytes through its one decoder, whose checks (size in the
// header, whole chunks, checksums) run before stb_image decodes anything. What decodes is encoded
// again and must decode to the very same pixels.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "engine/PngCodec.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

std::uint32_t readBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Rewrites the CRC of every whole chunk, so a mutation reaches the decoder rather than dying
// on its CRC check.
void mendChecksums(std::uint8_t* data, std::size_t size) {
  std::size_t at = 8;
  while (size >= at + 12) {
    const std::size_t length = readBigEndian32(data + at);
    if (length > size - at - 12) return;
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, data + at + 4, static_cast<uInt>(length + 4)));
    for (int i = 0; i < 4; ++i)
      data[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    at += 12 + length;
  }
}

}  // namespace

// Three mutations in four keep their checksums right; the rest test the checks as they come.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  if (seed % 4 != 0) mendChecksums(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> png(data, size);
  const engine::DecodedPng decoded = engine::decodePng(png);
  const engine::PixelImage& image = decoded.image;
  if (!decoded.fault.empty()) {
    FUZZ_CHECK(image.width == 0 && image.height == 0 && image.rgba.empty());
    return 0;
  }
  const engine::PngHeader header = engine::readPngHeader(png);
  FUZZ_CHECK(header.fault.empty());
  FUZZ_CHECK(image.width == header.width && image.height == header.height);
  FUZZ_CHECK(image.width > 0 && image.width <= engine::kMaxPictureSide);
  FUZZ_CHECK(image.height > 0 && image.height <= engine::kMaxPictureSide);
  FUZZ_CHECK(image.rgba.size() == std::size_t(image.width) * std::size_t(image.height) * 4);
  const auto encoded = engine::encodePng(image);
  FUZZ_CHECK(encoded);
  FUZZ_CHECK(engine::decodePng(*encoded).image.rgba == image.rgba);
  return 0;
}

// Pictures as the engine loads them: PNG bytes into the headless device, whose checks (size in
// the header, whole chunks) run before SDL2_image decodes anything.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "engine/TextureCache.h"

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
  const auto texture = fuzz::headlessDevice().createTexture(
      std::span<const std::uint8_t>(data, size), "fuzz.png", 2.0f);
  if (!texture) return 0;
  FUZZ_CHECK(!texture->isPlaceholder());
  FUZZ_CHECK(texture->pixelWidth() > 0 && texture->pixelWidth() <= engine::TextureCache::kMaxSide);
  FUZZ_CHECK(texture->pixelHeight() > 0 &&
             texture->pixelHeight() <= engine::TextureCache::kMaxSide);
  FUZZ_CHECK(texture->size().width * 2 == static_cast<float>(texture->pixelWidth()));
  return 0;
}

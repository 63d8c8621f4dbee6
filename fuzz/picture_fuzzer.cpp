// Pictures as the engine loads them: PNG bytes into the headless device, whose size checks run
// before SDL2_image decodes anything.
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "engine/TextureCache.h"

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

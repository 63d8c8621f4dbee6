#include "engine/TextureCache.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Stage.h"

namespace engine {

namespace {

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

// Reads the picture size from the PNG header, before anything is decoded.
bool hasSaneSize(const std::vector<std::uint8_t>& png, const std::string& name) {
  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                             '\r', '\n', 0x1a, '\n'};
  if (png.size() < 24 || std::memcmp(png.data(), kSignature.data(), kSignature.size()) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    log("picture %s is not a PNG", name.c_str());
    return false;
  }
  const std::uint32_t width = bigEndian32(png.data() + 16);
  const std::uint32_t height = bigEndian32(png.data() + 20);
  if (width == 0 || height == 0 || width > TextureCache::kMaxSide ||
      height > TextureCache::kMaxSide) {
    log("picture %s is %ux%u pixels; the limit is %d on a side", name.c_str(), width, height,
        TextureCache::kMaxSide);
    return false;
  }
  return true;
}

std::shared_ptr<Texture> load(RenderDevice& device, const std::string& file,
                              const std::string& name, float density) {
  const auto bytes = Stage::instance().files().readAsset(file, TextureCache::kMaxFileBytes);
  if (!bytes || !hasSaneSize(*bytes, file)) return nullptr;
  auto texture = device.createTexture(*bytes, name, density);
  if (!texture) log("picture %s could not be decoded", file.c_str());
  return texture;
}

}  // namespace

std::shared_ptr<Texture> TextureCache::get(const std::string& name) {
  if (const auto it = textures_.find(name); it != textures_.end()) {
    it->second.lastUse = ++uses_;
    return it->second.texture;
  }
  Stage& stage = Stage::instance();
  RenderDevice* device = stage.renderDevice();
  if (!device) return nullptr;
  const FileSystem& files = stage.files();
  std::shared_ptr<Texture> texture;
  if (files.pictureDensity() >= 2 && files.fullPathFor("2x/" + name)) {
    texture = load(*device, "2x/" + name, name, 2.0f);
  }
  if (!texture) {
    if (files.fullPathFor(name)) {
      texture = load(*device, name, name, 1.0f);
    } else {
      log("picture %s not found", name.c_str());
    }
  }
  if (!texture) texture = device->createPlaceholder();
  textures_[name] = {texture, ++uses_};
  dropUnused();
  return texture;
}

// Placeholders stay: a missing picture is reported once, not at every screen that asks for it.
void TextureCache::dropUnused() {
  std::vector<std::map<std::string, Entry>::iterator> unused;
  std::size_t unusedBytes = 0;
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    const Texture* texture = it->second.texture.get();
    if (!texture || texture->isPlaceholder() || it->second.texture.use_count() > 1) continue;
    unused.push_back(it);
    unusedBytes += std::size_t(texture->pixelWidth()) * std::size_t(texture->pixelHeight()) * 4;
  }
  if (unusedBytes <= kKeepUnusedBytes) return;
  std::sort(unused.begin(), unused.end(),
            [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
  for (const auto& it : unused) {
    if (unusedBytes <= kKeepUnusedBytes) break;
    const Texture& texture = *it->second.texture;
    unusedBytes -= std::size_t(texture.pixelWidth()) * std::size_t(texture.pixelHeight()) * 4;
    textures_.erase(it);
  }
}

void TextureCache::clear() {
  textures_.clear();
}

}  // namespace engine

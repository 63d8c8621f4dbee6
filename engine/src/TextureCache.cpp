#include "engine/TextureCache.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/PngCodec.h"
#include "engine/Stage.h"

namespace engine {

namespace {

// The file was found when the picture was asked for: it is read by that path from then on.
std::optional<std::vector<std::uint8_t>> readPicture(const FileSystem::PictureFile& file) {
  auto bytes =
      Stage::instance().files().storage().readAsset(file.path, TextureCache::kMaxFileBytes);
  if (!bytes) {
    log("picture %s cannot be read or is over %zu MiB", file.name.c_str(),
        TextureCache::kMaxFileBytes >> 20);
  }
  return bytes;
}

// The pixels of `file`, read and decoded again whenever a device needs them; empty, with one
// log line, when that fails.
PixelImage decodeFile(const FileSystem::PictureFile& file) {
  const auto bytes = readPicture(file);
  if (!bytes) return {};
  DecodedPng decoded = decodePng(*bytes);
  if (!decoded.fault.empty()) log("picture %s %s", file.name.c_str(), decoded.fault.c_str());
  return std::move(decoded.image);
}

// Checked now, so a bad file is reported as the screen is built, but decoded only when a device
// needs its pixels: a screen being built while the last one is still up does not hold both
// screens' pixels, and no pixels are kept once the device has them.
std::shared_ptr<Texture> load(RenderDevice& device, const FileSystem::PictureFile& file) {
  const auto bytes = readPicture(file);
  if (!bytes) return nullptr;
  const PngHeader header = checkPng(*bytes);
  if (!header.fault.empty()) {
    log("picture %s %s", file.name.c_str(), header.fault.c_str());
    return nullptr;
  }
  auto texture = device.createTextureFromSource(header.width, header.height,
                                                [file] { return decodeFile(file); });
  if (!texture) {
    log("picture %s could not be uploaded", file.name.c_str());
    return nullptr;
  }
  texture->setDensity(file.density);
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
  auto file = files.preferredPicture(name);
  std::shared_ptr<Texture> texture = file ? load(*device, *file) : nullptr;
  // A broken 2x file gives way to the plain one.
  if (!texture && file && file->density > 1) {
    file = files.pictureFile(name, 1);
    if (file) texture = load(*device, *file);
  }
  if (!file) log("picture %s not found", name.c_str());
  if (!texture) texture = device->createPlaceholder();
  textures_[name] = {texture, ++uses_};
  dropUnused(kKeepUnusedBytes);
  return texture;
}

// Counts four bytes per pixel over the whole cache, including textures in use: 1024 by 1024 adds 4
// MiB.
std::size_t TextureCache::bytes() const {
  std::size_t total = 0;
  for (const auto& [name, entry] : textures_) {
    if (entry.texture) {
      total +=
          std::size_t(entry.texture->pixelWidth()) * std::size_t(entry.texture->pixelHeight()) * 4;
    }
  }
  return total;
}

// Placeholders stay: a missing picture is reported once, not at every screen that asks for it.
void TextureCache::releaseUnused() {
  dropUnused(0);
}

void TextureCache::dropUnused(std::size_t keepBytes) {
  std::vector<std::map<std::string, Entry>::iterator> unused;
  std::size_t unusedBytes = 0;
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    const Texture* texture = it->second.texture.get();
    if (!texture || texture->isPlaceholder() || it->second.texture.use_count() > 1) continue;
    unused.push_back(it);
    unusedBytes += std::size_t(texture->pixelWidth()) * std::size_t(texture->pixelHeight()) * 4;
  }
  if (unusedBytes <= keepBytes) return;
  std::sort(unused.begin(), unused.end(),
            [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
  for (const auto& it : unused) {
    if (unusedBytes <= keepBytes) break;
    const Texture& texture = *it->second.texture;
    unusedBytes -= std::size_t(texture.pixelWidth()) * std::size_t(texture.pixelHeight()) * 4;
    textures_.erase(it);
  }
}

// Textures still held elsewhere live on until their last owner lets go.
void TextureCache::clear() {
  textures_.clear();
}

}  // namespace engine

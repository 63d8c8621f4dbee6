// Loads each picture once, by file name, through the file system and the render device.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/Render.h"

namespace engine {

class TextureCache {
 public:
  /// The picture `name`, loaded on first use (2x version first when the file system prefers
  /// density 2). A missing or broken picture gives the placeholder and one log line naming the
  /// file. Null only when there is no render device.
  std::shared_ptr<Texture> get(const std::string& name);
  /// Largest accepted picture: bytes in the file and pixels on a side.
  static constexpr std::size_t kMaxFileBytes = 32u << 20;
  static constexpr int kMaxSide = 8192;
  void clear();

 private:
  std::map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace engine

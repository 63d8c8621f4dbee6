// Loads each picture once, by file name: read through the file system and checked when asked
// for, decoded by the engine's PNG codec whenever the render device needs its pixels (first
// drawn, or after the device lost them); nothing keeps a copy of the pixels.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/Render.h"

namespace engine {

class TextureCache {
 public:
  /// The picture `name`, loaded on first use (2x version first when the file system prefers
  /// density 2). A missing or broken picture gives the placeholder and one log line naming the
  /// file. Null only when there is no render device. Pictures nothing uses any more are kept up
  /// to a budget, most recently used first, until the scene changes, and loaded again when
  /// asked for after that.
  std::shared_ptr<Texture> get(const std::string& name);
  /// Largest picture file read, in bytes (the largest side is kMaxPictureSide).
  static constexpr std::size_t kMaxFileBytes = 32u << 20;
  void clear();
  /// Releases every picture nothing uses, placeholders aside: at a scene change the screen left
  /// behind keeps no pictures.
  void releaseUnused();
  /// Pixel bytes (4 a pixel) of every picture held, in use or kept.
  std::size_t bytes() const;

 private:
  struct Entry {
    std::shared_ptr<Texture> texture;
    std::uint64_t lastUse = 0;
  };
  // Pixel bytes of unused pictures kept within a scene: a picture swapped out and back (a
  // toggled button) is not loaded again.
  static constexpr std::size_t kKeepUnusedBytes = 16u << 20;
  void dropUnused(std::size_t keepBytes);

  std::map<std::string, Entry> textures_;
  std::uint64_t uses_ = 0;
};

}  // namespace engine

// Asset lookup (a search list, then the packaged assets) and the writable directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class FileSystem {
 public:
  /// The folder of the packaged assets, searched after the search list.
  void setAssetsDirectory(std::string directory);
  const std::string& assetsDirectory() const { return assetsDirectory_; }
  /// Replaces the search list; folders earlier in the list win.
  void setSearchPaths(std::vector<std::string> paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }
  /// The app's writable folder, ending in '/'; created on first use.
  std::string writablePath();
  /// Sets the writable folder (default: $XDG_DATA_HOME/footprint-trails, else
  /// ~/.local/share/footprint-trails).
  void setWritableDirectory(std::string directory);
  /// Pixels per design unit of the pictures to prefer (1 or 2); 2 looks in "2x/" first.
  void setPictureDensity(float density) { pictureDensity_ = density; }
  float pictureDensity() const { return pictureDensity_; }

  /// Full path of `name` in the search list or the assets, or nothing. Names with ".." parts
  /// or absolute names are looked up as they are only if absolute.
  std::optional<std::string> fullPathFor(const std::string& name) const;
  /// The bytes of `name` (looked up as above), or nothing when missing, unreadable or larger
  /// than `maxBytes`.
  std::optional<std::vector<std::uint8_t>> readAsset(const std::string& name,
                                                     std::size_t maxBytes) const;

 private:
  std::string assetsDirectory_;
  std::vector<std::string> searchPaths_;
  std::string writableDirectory_;
  float pictureDensity_ = 1.0f;
};

/// A small key-value store that persists in the writable directory. A torn or corrupt file is
/// ignored with a log line; writes go to a temporary file that is renamed into place.
class KeyValueStore {
 public:
  /// Binds the store to `path` and loads what is there.
  void open(std::string path);
  /// Sets `key` in memory; flush() writes it.
  void setFloat(const std::string& key, float value);
  /// The value of `key`, or `fallback` when it was never set.
  float getFloat(const std::string& key, float fallback) const;
  /// Writes the store to disk; false (and a log line) when it could not.
  bool flush();
  /// True once bound to a file.
  bool isOpen() const;
  /// The store's file name in the writable directory.
  static constexpr const char* kFileName = "store.txt";

 private:
  std::string path_;
  std::vector<std::pair<std::string, float>> entries_;
};

}  // namespace engine

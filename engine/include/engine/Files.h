// Asset lookup (a search list, then the packaged assets), the writable directory and the
// key-value store, all reaching the platform through a Storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Storage.h"

namespace engine {

class FileSystem {
 public:
  FileSystem();
  /// Installs the platform's storage at start-up, before any file is read or written. Until
  /// then (or after null) there is none: no asset is found and every write fails.
  void setStorage(std::unique_ptr<Storage> storage);
  Storage& storage() const { return *storage_; }
  /// The folder of the packaged assets, searched after the search list.
  void setAssetsDirectory(std::string directory);
  const std::string& assetsDirectory() const { return assetsDirectory_; }
  /// Replaces the search list; folders earlier in the list win.
  void setSearchPaths(std::vector<std::string> paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }
  /// The app's writable folder, ending in a separator; created on first use. Empty (the
  /// current folder) until the platform sets one.
  std::string writablePath();
  /// Sets the writable folder; the platform chooses it from the application's short name.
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
  std::unique_ptr<Storage> storage_;
  std::string assetsDirectory_;
  std::vector<std::string> searchPaths_;
  std::string writableDirectory_;
  float pictureDensity_ = 1.0f;
};

/// A small key-value store that persists in the writable directory. A torn or corrupt file is
/// ignored with a log line; a flush replaces the whole file at once and then makes it durable.
class KeyValueStore {
 public:
  /// Binds the store to `path` in `storage` (which must outlive it) and loads what is there.
  /// The file's header line names `tag` (the application's short name); a file with another
  /// header counts as damaged.
  void open(Storage& storage, std::string path, std::string tag);
  /// Sets `key` in memory; flush() writes it. A new key longer than kMaxKeyBytes, or one past
  /// kMaxEntries, is not kept (a log line says so), so a flush never writes a store too large
  /// to read back.
  void setFloat(const std::string& key, float value);
  /// The value of `key`, or `fallback` when it was never set.
  float getFloat(const std::string& key, float fallback) const;
  /// Writes the store to disk; false when it could not, with a log line unless the flush before
  /// failed the same way.
  bool flush();
  /// True once bound to a file.
  bool isOpen() const;
  /// The store's file name in the writable directory.
  static constexpr const char* kFileName = "store.txt";
  /// What a store holds at most: keys, the bytes of a key, the bytes of its file. A file larger
  /// or with more entries is damaged and never read whole.
  static constexpr std::size_t kMaxEntries = 4096;
  static constexpr std::size_t kMaxKeyBytes = 128;
  static constexpr std::size_t kMaxFileBytes = 4 << 20;

 private:
  Storage* storage_ = nullptr;
  std::string path_;
  std::string header_;
  std::vector<std::pair<std::string, float>> entries_;
  std::string lastFailure_;
};

}  // namespace engine

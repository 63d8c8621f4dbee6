// A small key-value store in the writable directory, reaching the platform through a Storage.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/Storage.h"

namespace engine {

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

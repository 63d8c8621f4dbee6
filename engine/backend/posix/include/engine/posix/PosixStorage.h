// Storage on a POSIX file system. Only code outside the engine core includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/Storage.h"

namespace engine::posix {

/// Files by path on the local file system. A file is replaced through a ReplacingFile, so it is
/// durable once replaceFile returns and makeDurable has nothing left to do. A writable file is
/// read only when it is a regular file reached without a link; what is not (a folder, a pipe, a
/// device, a link) is unreadable. Creating it makes the process ignore SIGXFSZ, so a file-size
/// limit fails a write like a full disk instead of killing the program.
std::unique_ptr<Storage> createStorage();

/// A file written in pieces that takes the place of `path` whole or not at all: the bytes go to
/// a new temporary file beside it (a name of its own, created exclusively, never through a
/// link), and commit() syncs it, renames it over `path` and syncs the folder. Until then `path` is
/// untouched, and a ReplacingFile destroyed uncommitted removes its temporary file. Concurrent
/// writers of one path never share a temporary file: the last commit wins.
class ReplacingFile {
 public:
  /// Creates the temporary file; isOpen() tells whether it could, error() why not. A `path`
  /// that is there but is not a regular file or a link (a folder, a device) is refused.
  explicit ReplacingFile(const std::string& path);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  /// Why the last step failed (empty while all went well).
  const std::string& error() const { return error_; }
  /// Appends `bytes`; false once any write has failed (later writes do nothing).
  bool write(std::span<const std::uint8_t> bytes);
  /// Syncs, closes and renames over `path`; false (and the temporary file gone) on any failure.
  bool commit();

 private:
  void fail();

  std::string path_;
  std::string temporary_;
  std::string error_;
  int fd_ = -1;
};

}  // namespace engine::posix

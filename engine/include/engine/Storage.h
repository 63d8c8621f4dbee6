// The seam between the core's files and the platform: where asset bytes come from and how the
// writable files are read, replaced and made to last. Paths are whole paths as the core builds
// them (a search folder or the writable folder joined with a name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// What reading a writable file found: its bytes, no file at all (a first run), or a file that
/// is there but cannot be read (`error` says why).
struct StoredFile {
  enum class Status { Read, Missing, Unreadable };
  Status status = Status::Missing;
  std::vector<std::uint8_t> bytes;
  std::string error;
};

class Storage {
 public:
  virtual ~Storage() = default;

  /// True when `path` is an asset (or a stored file) that readAsset can read.
  virtual bool assetExists(const std::string& path) const = 0;
  /// The bytes at `path`, or nothing when missing, unreadable or larger than `maxBytes`.
  virtual std::optional<std::vector<std::uint8_t>> readAsset(const std::string& path,
                                                             std::size_t maxBytes) const = 0;
  /// Reads a writable file whole; one larger than `maxBytes` is unreadable and never read.
  virtual StoredFile readFile(const std::string& path, std::size_t maxBytes) const = 0;
  /// Makes `folder` and its parents when missing; false, with `error` saying why, when it
  /// cannot.
  virtual bool makeFolder(const std::string& folder, std::string& error) = 0;
  /// Replaces the file at `path` with `bytes` at once: a reader finds the old file or the whole
  /// new one, never a part. False, with `error` saying why, when it cannot; the old file then
  /// stays as it was and nothing of the attempt is left behind.
  virtual bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                           std::string& error) = 0;
  /// Moves the writable file (or whatever stands there) at `path` out of the way, to a free name
  /// beside it, so that a file can be written there: the path it has now, or none, with `error`
  /// saying why, when it cannot be moved.
  virtual std::optional<std::string> setAside(const std::string& path, std::string& error) = 0;
  /// Removes the writable file at `path`; true when none is left there (also when there was
  /// none), false, with `error` saying why, when it stays.
  virtual bool removeFile(const std::string& path, std::string& error) = 0;
  /// Makes the files replaced so far outlast the process (where writes reach lasting storage
  /// only later, as in a browser, this starts that).
  virtual void makeDurable() = 0;
};

}  // namespace engine

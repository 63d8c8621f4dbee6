#include "engine/posix/PosixStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

namespace engine::posix {

namespace {

/// How many names beside a file setAside tries.
constexpr int kAsideNames = 100;

// An open file, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  /// Closes now; false (errno set) when the close reports a failed write.
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Pipes and devices are opened without waiting for a writer; they are refused after the open.
Descriptor openForReading(const std::string& path, int flags = 0) {
  return Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags));
}

// Appends what `fd` holds from here to its end, or at most `limit` bytes; false (errno set) on a
// read error.
bool readInto(int fd, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  constexpr std::size_t kChunk = 64 * 1024;
  std::size_t left = limit;
  while (left > 0) {
    const std::size_t at = bytes.size();
    bytes.resize(at + std::min(left, kChunk));
    const ssize_t got = ::read(fd, bytes.data() + at, bytes.size() - at);
    if (got < 0 && errno == EINTR) {
      bytes.resize(at);
      continue;
    }
    if (got < 0) return false;
    bytes.resize(at + static_cast<std::size_t>(got));
    if (got == 0) break;
    left -= static_cast<std::size_t>(got);
  }
  return true;
}

// False (errno set) unless every byte was written.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    if (put == 0) {
      errno = EIO;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return true;
}

class PosixStorage final : public Storage {
 public:
  bool assetExists(const std::string& path) const override {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }

  std::optional<std::vector<std::uint8_t>> readAsset(const std::string& path,
                                                     std::size_t maxBytes) const override {
    const Descriptor file = openForReading(path);
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
      return std::nullopt;
    }
    // Exactly the size looked at: a file cut meanwhile is unreadable, not shorter.
    const auto size = static_cast<std::size_t>(info.st_size);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    if (!readInto(file.get(), bytes, size) || bytes.size() != size) return std::nullopt;
    return bytes;
  }

  StoredFile readFile(const std::string& path, std::size_t maxBytes) const override {
    StoredFile result;
    // A writable file is never a link: one in its place (to a device, to another file) is
    // refused rather than followed.
    const Descriptor file = openForReading(path, O_NOFOLLOW);
    if (!file.isOpen()) {
      if (errno == ENOENT || errno == ENOTDIR) return result;
      return unreadable(errno == ELOOP ? "a link, not a file" : std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return unreadable(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return unreadable("not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge(maxBytes);
    // One byte past the limit tells a file that grew meanwhile from one that fits.
    const std::size_t limit = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
    if (!readInto(file.get(), result.bytes, limit)) return unreadable(std::strerror(errno));
    if (result.bytes.size() > maxBytes) return tooLarge(maxBytes);
    result.status = StoredFile::Status::Read;
    return result;
  }

  bool makeFolder(const std::string& folder, std::string& error) override {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) error = ec.message();
    return !ec;
  }

  bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                   std::string& error) override {
    ReplacingFile file(path);
    if (file.isOpen() && file.write(bytes) && file.commit()) return true;
    error = file.error();
    return false;
  }

  std::optional<std::string> setAside(const std::string& path, std::string& error) override {
    // The first free name of PATH.set-aside, PATH.set-aside-2, ...; an earlier one is kept.
    for (int n = 1; n <= kAsideNames; ++n) {
      std::string aside = path + ".set-aside" + (n > 1 ? "-" + std::to_string(n) : "");
      std::error_code ec;
      if (std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) continue;
      std::filesystem::rename(path, aside, ec);
      if (!ec) return aside;
      error = ec.message();
      return std::nullopt;
    }
    error = "every name to set it aside under is taken";
    return std::nullopt;
  }

  bool removeFile(const std::string& path, std::string& error) override {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (!std::filesystem::exists(status)) return true;
    if (std::filesystem::is_directory(status)) {
      error = "a folder, not a file";
      return false;
    }
    std::filesystem::remove(path, ec);
    if (ec) error = ec.message();
    return !ec;
  }

  void makeDurable() override {}

 private:
  static StoredFile unreadable(std::string error) {
    return {StoredFile::Status::Unreadable, {}, std::move(error)};
  }
  static StoredFile tooLarge(std::size_t maxBytes) {
    return unreadable("larger than " + std::to_string(maxBytes) + " bytes");
  }
};

// A name beside `path` that no other writer picks: this process's id and bits that start
// random and differ at every call, from any thread.
std::string temporaryNameFor(const std::string& path) {
  static std::atomic<std::uint64_t> next{std::uint64_t{std::random_device{}()} << 32 |
                                         std::random_device{}()};
  const std::uint64_t bits = next.fetch_add(0x9e3779b97f4a7c15u);
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%016llx", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(bits));
  return path + suffix;
}

// Why `path` must not be renamed over (it is a folder, a device), or nothing when it may.
std::optional<std::string> notReplaceable(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::strerror(errno);
  }
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return std::nullopt;
  return "not a regular file";
}

// The rename lasts only once the folder holding it is synced too; a folder that cannot be opened
// or synced (not every file system allows it) still holds the whole new file.
void syncFolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const Descriptor dir(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.isOpen()) ::fsync(dir.get());
}

}  // namespace

std::unique_ptr<Storage> createStorage() {
  std::signal(SIGXFSZ, SIG_IGN);
  return std::make_unique<PosixStorage>();
}

ReplacingFile::ReplacingFile(const std::string& path) : path_(path) {
  if (auto refused = notReplaceable(path)) {
    error_ = std::move(*refused);
    return;
  }
  // A name left by a crashed writer (or planted as a link) is passed over, never opened.
  constexpr int kTries = 16;
  for (int attempt = 0; attempt < kTries && fd_ < 0; ++attempt) {
    temporary_ = temporaryNameFor(path);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    temporary_.clear();
  }
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacingFile::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || !error_.empty()) return false;
  if (!writeAll(fd_, bytes)) error_ = std::strerror(errno);
  return error_.empty();
}

bool ReplacingFile::commit() {
  if (fd_ < 0 || !error_.empty()) return false;
  // The rename swaps the whole file at once: a crash leaves the old file or the new one.
  const bool synced = ::fsync(fd_) == 0;
  const int fd = std::exchange(fd_, -1);
  if (!synced || ::close(fd) != 0) {
    error_ = std::strerror(errno);
  } else if (auto refused = notReplaceable(path_)) {
    error_ = std::move(*refused);
  } else if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error_ = std::strerror(errno);
  } else {
    temporary_.clear();
    syncFolderOf(path_);
  }
  return error_.empty();
}

}  // namespace engine::posix

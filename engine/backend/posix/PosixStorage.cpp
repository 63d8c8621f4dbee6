#include "engine/posix/PosixStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine::posix {

namespace {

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
Descriptor openForReading(const std::string& path) {
  return Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

bool isRegular(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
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

  StoredFile readFile(const std::string& path) const override {
    StoredFile result;
    const Descriptor file = openForReading(path);
    if (!file.isOpen()) {
      if (errno == ENOENT || errno == ENOTDIR) return result;
      return unreadable(std::strerror(errno));
    }
    if (!isRegular(file.get())) return unreadable("not a regular file");
    if (!readInto(file.get(), result.bytes, SIZE_MAX)) return unreadable(std::strerror(errno));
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
    const std::string temporary = path + ".tmp";
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.isOpen()) {
      error = std::strerror(errno);
      return false;
    }
    // The rename swaps the whole file at once: a crash leaves the old file or the new one.
    const bool ok = writeAll(file.get(), bytes) && ::fsync(file.get()) == 0 && file.close() &&
                    std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
      error = std::strerror(errno);
      ::unlink(temporary.c_str());
    }
    return ok;
  }

  void makeDurable() override {}

 private:
  static StoredFile unreadable(std::string error) {
    return {StoredFile::Status::Unreadable, {}, std::move(error)};
  }
};

}  // namespace

std::unique_ptr<Storage> createStorage() {
  return std::make_unique<PosixStorage>();
}

}  // namespace engine::posix

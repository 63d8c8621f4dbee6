#include "TraceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <span>

namespace desktop {

namespace {

// False (errno set) unless every byte went out.
bool writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

bool isStream(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

}  // namespace

TraceFile::~TraceFile() {
  if (stream_ >= 0) ::close(stream_);
}

bool TraceFile::open(const std::string& path, std::string& error) {
  path_ = path;
  if (isStream(path)) {
    stream_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_APPEND);
    if (stream_ < 0) error = std::strerror(errno);
    return stream_ >= 0;
  }
  file_ = std::make_unique<engine::posix::ReplacingFile>(path);
  if (!file_->isOpen()) error = file_->error();
  return file_->isOpen();
}

void TraceFile::write(const std::string& line) {
  if (!error_.empty()) return;
  const std::string text = line + '\n';
  if (file_) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (!file_->write(std::span(bytes, text.size()))) error_ = file_->error();
  } else if (stream_ >= 0 && !writeAll(stream_, text)) {
    error_ = std::strerror(errno);
  }
}

bool TraceFile::finish(std::string& error) {
  if (file_ && error_.empty() && !file_->commit()) error_ = file_->error();
  if (stream_ >= 0 && ::close(stream_) != 0 && error_.empty()) error_ = std::strerror(errno);
  stream_ = -1;
  file_.reset();
  if (!error_.empty()) error = "--trace: cannot write " + path_ + ": " + error_;
  return error_.empty();
}

}  // namespace desktop

// The launcher's --trace output: written as the run goes, in place only when whole.
#pragma once

#include <memory>
#include <string>

#include "engine/posix/PosixStorage.h"

namespace desktop {

/// The trace file at a path. A regular file (or a new one) is written beside its place and put
/// there by finish(), so a run whose trace cannot be written whole leaves the earlier file as it
/// was; a device or a pipe (/dev/stderr, a terminal) is written straight.
class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;
  /// Opens `path`; false, with `error` saying why, when it cannot be written at all.
  bool open(const std::string& path, std::string& error);
  /// Appends `line` and a newline; a failed write is remembered for finish().
  void write(const std::string& line);
  /// Puts the whole trace in place; false, with `error`, when any of it could not be written.
  bool finish(std::string& error);

 private:
  std::unique_ptr<engine::posix::ReplacingFile> file_;
  int stream_ = -1;
  std::string path_;
  std::string error_;
};

}  // namespace desktop

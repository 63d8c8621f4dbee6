#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

std::function<void(const char*)>& logSink() {
  static std::function<void(const char*)> sink;
  return sink;
}

std::function<void(const std::string&)>& logRecorder() {
  static std::function<void(const std::string&)> recorder;
  return recorder;
}

}  // namespace

void setLogRecorder(std::function<void(const std::string& line)> recorder) {
  logRecorder() = std::move(recorder);
}

void setLogSink(std::function<void(const char* line)> sink) {
  logSink() = std::move(sink);
}

void log(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(again);
  if (const auto& sink = logSink()) {
    sink(text.c_str());
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  if (const auto& recorder = logRecorder()) recorder(text);
}

}  // namespace engine

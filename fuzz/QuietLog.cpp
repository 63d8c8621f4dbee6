// engine::log for the fuzzers: formats the line like the engine does and prints it only when
// FT_FUZZ_LOG is set (handy when replaying one input by hand).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Log.h"

namespace engine {

void log(const char* format, ...) {
  static const bool shown = std::getenv("FT_FUZZ_LOG") != nullptr;
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> line(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
  std::vsnprintf(line.data(), line.size(), format, again);
  va_end(again);
  if (shown) std::fprintf(stderr, "%s\n", line.data());
}

}  // namespace engine

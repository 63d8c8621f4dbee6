// The fuzzers' log sink: the engine still formats every line (so bad format arguments show), but
// a fuzzer feeds broken files thousands of times a second, so the lines are printed only when
// FT_FUZZ_LOG is set (handy when replaying one input by hand).
#include <cstdio>
#include <cstdlib>

#include "engine/Log.h"

namespace {

[[maybe_unused]] const bool installed = [] {
  const bool shown = std::getenv("FT_FUZZ_LOG") != nullptr;
  engine::setLogSink([shown](const char* line) {
    if (shown) std::fprintf(stderr, "%s\n", line);
  });
  return true;
}();

}  // namespace

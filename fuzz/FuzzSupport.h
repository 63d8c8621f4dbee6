// What the fuzzers share: a check that stops the run (so libFuzzer keeps the input that broke
// it) and the headless drawing device.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Render.h"
#include "engine/sdl/SdlBackend.h"

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)

namespace fuzz {

/// One small off-screen device for the whole run, as the headless game uses.
inline engine::RenderDevice& headlessDevice() {
  static const std::unique_ptr<engine::RenderDevice> device = [] {
    std::string error;
    auto made = engine::sdl::createHeadlessDevice(64, 64, error);
    if (!made) {
      std::fprintf(stderr, "no headless device: %s\n", error.c_str());
      std::abort();
    }
    return made;
  }();
  return *device;
}

}  // namespace fuzz

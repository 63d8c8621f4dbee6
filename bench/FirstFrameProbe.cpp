// Preloaded into the launcher by the start-up benchmark. With $FT_FIRST_FRAME_FILE: at the end
// of the first present it writes the monotonic clock (nanoseconds) there and ends the process.
// With $FT_PRESENT_COUNTS: keeps, in that file of three 64-bit numbers, the presents so far, the
// main thread's CPU nanoseconds spent outside present, and those spent inside it.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::int64_t nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The counters, shared with the benchmark through a mapped file; null when not asked for.
std::int64_t* counters() {
  static std::int64_t* mapped = []() -> std::int64_t* {
    const char* path = std::getenv("FT_PRESENT_COUNTS");
    if (!path) return nullptr;
    const int fd = open(path, O_RDWR);
    if (fd < 0) return nullptr;
    void* p = mmap(nullptr, 3 * sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<std::int64_t*>(p);
  }();
  return mapped;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const auto present = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static std::int64_t lastPresentEnd = nanos(CLOCK_THREAD_CPUTIME_ID);
  const std::int64_t begin = nanos(CLOCK_THREAD_CPUTIME_ID);
  if (present) present(renderer);
  const std::int64_t end = nanos(CLOCK_THREAD_CPUTIME_ID);
  if (std::int64_t* c = counters()) {
    c[0] += 1;
    c[1] += begin - lastPresentEnd;
    c[2] += end - begin;
    lastPresentEnd = end;
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (const char* path = std::getenv("FT_FIRST_FRAME_FILE")) {
    if (std::FILE* out = std::fopen(path, "w")) {
      std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fclose(out);
    }
  }
  _exit(0);
}

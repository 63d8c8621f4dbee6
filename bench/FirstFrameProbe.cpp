// Preloaded into the launcher by the start-up benchmark. With $FT_FIRST_FRAME_FILE: at the end
// of the first present it writes the monotonic clock (nanoseconds) there and ends the process.
// With $FT_PRESENT_COUNTS: keeps, in that file of three 64-bit numbers, the frames sent to the
// window so far, the main thread's CPU nanoseconds spent outside the calls that send them, and
// those spent inside. A frame in which nothing changed sends nothing.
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

// Runs `send` (one of the calls that send a frame to the window) and counts its time as inside
// present; `frames` is 1 for a call that ends a frame.
// The main thread's CPU time when the last such call ended.
std::int64_t lastEnd = nanos(CLOCK_THREAD_CPUTIME_ID);

template <class Send>
void timed(Send send, int frames) {
  const std::int64_t begin = nanos(CLOCK_THREAD_CPUTIME_ID);
  send();
  const std::int64_t end = nanos(CLOCK_THREAD_CPUTIME_ID);
  if (std::int64_t* c = counters()) {
    c[0] += frames;
    c[1] += begin - lastEnd;
    c[2] += end - begin;
  }
  lastEnd = end;
}

template <class Fn>
Fn real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// A frame drawn by its changes is sent by a flush of the batch and an update of the window's
// changed rectangles; a whole one (the first among them) by a present.
extern "C" int SDL_RenderFlush(SDL_Renderer* renderer) {
  static const auto flush = real<int (*)(SDL_Renderer*)>("SDL_RenderFlush");
  int result = -1;
  timed([&] { result = flush ? flush(renderer) : -1; }, 0);
  return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static const auto update =
      real<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
  int result = -1;
  timed([&] { result = update ? update(window, rects, count) : -1; }, 1);
  return result;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto present = real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  timed(
      [&] {
        if (present) present(renderer);
      },
      1);
  if (counters()) return;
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

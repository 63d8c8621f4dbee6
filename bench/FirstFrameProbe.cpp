// Preloaded into the launcher by the start-up benchmark: at the end of the first present it
// writes the monotonic clock (nanoseconds) to $FT_FIRST_FRAME_FILE and ends the process.
#include <SDL.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const auto present = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  if (present) present(renderer);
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

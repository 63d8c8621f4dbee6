// The SDL drawing calls the engine makes, caught on their way to SDL: the benchmark executables
// define the drawing entry points themselves (they take precedence over the shared library's),
// note each call with its arguments and pass it on. A noted frame replays as a raw SDL2 loop
// that makes exactly the same calls without the engine.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

/// One caught call; which fields count depends on `kind`.
struct SdlCall {
  enum class Kind {
    SetTarget,
    SetDrawBlend,
    SetDrawColor,
    Clear,
    TextureBlend,
    TextureColor,
    TextureAlpha,
    Copy,
    CopyEx,
    Geometry,
    Present,
    ClipRect,
    FillRect,
    Flush,
    UpdateWindowRects
  };
  Kind kind;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_FRect destination{};
  double angle = 0;
  int flip = 0;
  int blend = 0;
  std::uint8_t rgba[4]{};
  std::size_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
  SDL_Window* window = nullptr;
  /// The clip rectangle (none: no clip), or the window's rectangles.
  std::size_t firstRect = 0, rectCount = 0;
};

/// The calls of one frame, vertices and indices of the geometry calls kept alongside.
struct SdlFrame {
  std::vector<SdlCall> calls;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  std::vector<SDL_Rect> rects;
  void clear();
};

/// Starts noting every drawing call into `frame` (null: stop noting).
void noteCallsInto(SdlFrame* frame);

/// Makes every call of `frame` again, straight into SDL. Returns the main thread's CPU time
/// (nanoseconds) spent before the present call began.
std::int64_t replay(const SdlFrame& frame);

/// The CPU time of the calling thread at the start of the last present, in nanoseconds.
std::int64_t threadTimeAtLastPresent();

/// Bytes of texture pixels alive now (4 per pixel), and the most there were at once.
std::size_t textureBytesAlive();
std::size_t textureBytesPeak();

/// CPU time in nanoseconds: of the calling thread, and of the whole process.
std::int64_t threadCpuNanos();
std::int64_t processCpuNanos();
/// Monotonic wall-clock time in nanoseconds.
std::int64_t wallNanos();

}  // namespace bench

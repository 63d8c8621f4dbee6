#include "SdlCallLog.h"

#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace bench {

namespace {

// The shared library's own entry point `name`, behind ours.
template <class Fn>
Fn real(Fn& slot, const char* name) {
  if (!slot) {
    slot = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
    if (!slot) {
      std::fprintf(stderr, "bench: SDL has no %s\n", name);
      std::abort();
    }
  }
  return slot;
}

#define FT_REAL(name) real(real_##name, #name)

int (*real_SDL_SetRenderTarget)(SDL_Renderer*, SDL_Texture*);
int (*real_SDL_SetRenderDrawBlendMode)(SDL_Renderer*, SDL_BlendMode);
int (*real_SDL_SetRenderDrawColor)(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8);
int (*real_SDL_RenderClear)(SDL_Renderer*);
int (*real_SDL_SetTextureBlendMode)(SDL_Texture*, SDL_BlendMode);
int (*real_SDL_SetTextureColorMod)(SDL_Texture*, Uint8, Uint8, Uint8);
int (*real_SDL_SetTextureAlphaMod)(SDL_Texture*, Uint8);
int (*real_SDL_RenderCopyF)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*);
int (*real_SDL_RenderCopyExF)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*,
                              double, const SDL_FPoint*, SDL_RendererFlip);
int (*real_SDL_RenderGeometry)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*,
                               int);
void (*real_SDL_RenderPresent)(SDL_Renderer*);
int (*real_SDL_RenderSetClipRect)(SDL_Renderer*, const SDL_Rect*);
int (*real_SDL_RenderFillRect)(SDL_Renderer*, const SDL_Rect*);
int (*real_SDL_RenderFlush)(SDL_Renderer*);
int (*real_SDL_UpdateWindowSurfaceRects)(SDL_Window*, const SDL_Rect*, int);
SDL_Texture* (*real_SDL_CreateTextureFromSurface)(SDL_Renderer*, SDL_Surface*);
SDL_Texture* (*real_SDL_CreateTexture)(SDL_Renderer*, Uint32, int, int, int);
void (*real_SDL_DestroyTexture)(SDL_Texture*);

SdlFrame* noting = nullptr;
std::int64_t presentThreadTime = 0;
std::unordered_map<SDL_Texture*, std::size_t>& textureSizes() {
  static std::unordered_map<SDL_Texture*, std::size_t> sizes;
  return sizes;
}
std::size_t bytesAlive = 0;
std::size_t bytesPeak = 0;

SdlCall& note(SdlCall::Kind kind, SDL_Renderer* renderer, SDL_Texture* texture) {
  SdlCall call{kind};
  call.renderer = renderer;
  call.texture = texture;
  noting->calls.push_back(call);
  return noting->calls.back();
}

void noteRects(SdlCall& call, const SDL_Rect* rects, int count) {
  call.firstRect = noting->rects.size();
  call.rectCount = rects && count > 0 ? static_cast<std::size_t>(count) : 0;
  if (call.rectCount) noting->rects.insert(noting->rects.end(), rects, rects + count);
}

void track(SDL_Texture* texture, int width, int height) {
  if (!texture) return;
  const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
  textureSizes()[texture] = bytes;
  bytesAlive += bytes;
  if (bytesAlive > bytesPeak) bytesPeak = bytesAlive;
}

std::int64_t nanos(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

void SdlFrame::clear() {
  calls.clear();
  vertices.clear();
  indices.clear();
  rects.clear();
}

void noteCallsInto(SdlFrame* frame) {
  noting = frame;
}

std::int64_t threadTimeAtLastPresent() {
  return presentThreadTime;
}

std::size_t textureBytesAlive() {
  return bytesAlive;
}

std::size_t textureBytesPeak() {
  return bytesPeak;
}

std::int64_t threadCpuNanos() {
  return nanos(CLOCK_THREAD_CPUTIME_ID);
}

std::int64_t processCpuNanos() {
  return nanos(CLOCK_PROCESS_CPUTIME_ID);
}

std::int64_t wallNanos() {
  return nanos(CLOCK_MONOTONIC);
}

std::int64_t replay(const SdlFrame& frame) {
  std::int64_t beforePresent = -1;
  for (const SdlCall& c : frame.calls) {
    switch (c.kind) {
      case SdlCall::Kind::SetTarget:
        FT_REAL(SDL_SetRenderTarget)(c.renderer, c.texture);
        break;
      case SdlCall::Kind::SetDrawBlend:
        FT_REAL(SDL_SetRenderDrawBlendMode)(c.renderer, static_cast<SDL_BlendMode>(c.blend));
        break;
      case SdlCall::Kind::SetDrawColor:
        FT_REAL(SDL_SetRenderDrawColor)(c.renderer, c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
        break;
      case SdlCall::Kind::Clear:
        FT_REAL(SDL_RenderClear)(c.renderer);
        break;
      case SdlCall::Kind::TextureBlend:
        FT_REAL(SDL_SetTextureBlendMode)(c.texture, static_cast<SDL_BlendMode>(c.blend));
        break;
      case SdlCall::Kind::TextureColor:
        FT_REAL(SDL_SetTextureColorMod)(c.texture, c.rgba[0], c.rgba[1], c.rgba[2]);
        break;
      case SdlCall::Kind::TextureAlpha:
        FT_REAL(SDL_SetTextureAlphaMod)(c.texture, c.rgba[3]);
        break;
      case SdlCall::Kind::Copy:
        FT_REAL(SDL_RenderCopyF)(c.renderer, c.texture, nullptr, &c.destination);
        break;
      case SdlCall::Kind::CopyEx:
        FT_REAL(SDL_RenderCopyExF)
        (c.renderer, c.texture, nullptr, &c.destination, c.angle, nullptr,
         static_cast<SDL_RendererFlip>(c.flip));
        break;
      case SdlCall::Kind::Geometry:
        FT_REAL(SDL_RenderGeometry)
        (c.renderer, c.texture, frame.vertices.data() + c.firstVertex,
         static_cast<int>(c.vertexCount),
         c.indexCount ? frame.indices.data() + c.firstIndex : nullptr,
         static_cast<int>(c.indexCount));
        break;
      case SdlCall::Kind::Present:
        beforePresent = threadCpuNanos();
        FT_REAL(SDL_RenderPresent)(c.renderer);
        break;
      case SdlCall::Kind::ClipRect:
        FT_REAL(SDL_RenderSetClipRect)
        (c.renderer, c.rectCount ? &frame.rects[c.firstRect] : nullptr);
        break;
      case SdlCall::Kind::FillRect:
        FT_REAL(SDL_RenderFillRect)(c.renderer, c.rectCount ? &frame.rects[c.firstRect] : nullptr);
        break;
      case SdlCall::Kind::Flush:
        beforePresent = threadCpuNanos();
        FT_REAL(SDL_RenderFlush)(c.renderer);
        break;
      case SdlCall::Kind::UpdateWindowRects:
        FT_REAL(SDL_UpdateWindowSurfaceRects)
        (c.window, frame.rects.data() + c.firstRect, static_cast<int>(c.rectCount));
        break;
    }
  }
  return beforePresent < 0 ? threadCpuNanos() : beforePresent;
}

// Inside the namespace for its helpers; C linkage makes these the SDL entry points themselves.
extern "C" {

int SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture) {
  if (noting) note(SdlCall::Kind::SetTarget, renderer, texture);
  return FT_REAL(SDL_SetRenderTarget)(renderer, texture);
}

int SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode mode) {
  if (noting) note(SdlCall::Kind::SetDrawBlend, renderer, nullptr).blend = mode;
  return FT_REAL(SDL_SetRenderDrawBlendMode)(renderer, mode);
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  if (noting) {
    SdlCall& c = note(SdlCall::Kind::SetDrawColor, renderer, nullptr);
    c.rgba[0] = r;
    c.rgba[1] = g;
    c.rgba[2] = b;
    c.rgba[3] = a;
  }
  return FT_REAL(SDL_SetRenderDrawColor)(renderer, r, g, b, a);
}

int SDL_RenderClear(SDL_Renderer* renderer) {
  if (noting) note(SdlCall::Kind::Clear, renderer, nullptr);
  return FT_REAL(SDL_RenderClear)(renderer);
}

int SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode mode) {
  if (noting) note(SdlCall::Kind::TextureBlend, nullptr, texture).blend = mode;
  return FT_REAL(SDL_SetTextureBlendMode)(texture, mode);
}

int SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b) {
  if (noting) {
    SdlCall& c = note(SdlCall::Kind::TextureColor, nullptr, texture);
    c.rgba[0] = r;
    c.rgba[1] = g;
    c.rgba[2] = b;
  }
  return FT_REAL(SDL_SetTextureColorMod)(texture, r, g, b);
}

int SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha) {
  if (noting) note(SdlCall::Kind::TextureAlpha, nullptr, texture).rgba[3] = alpha;
  return FT_REAL(SDL_SetTextureAlphaMod)(texture, alpha);
}

int SDL_RenderCopyF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                    const SDL_FRect* destination) {
  if (noting && !source && destination) {
    note(SdlCall::Kind::Copy, renderer, texture).destination = *destination;
  }
  return FT_REAL(SDL_RenderCopyF)(renderer, texture, source, destination);
}

int SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                      const SDL_FRect* destination, double angle, const SDL_FPoint* centre,
                      SDL_RendererFlip flip) {
  if (noting && !source && destination && !centre) {
    SdlCall& c = note(SdlCall::Kind::CopyEx, renderer, texture);
    c.destination = *destination;
    c.angle = angle;
    c.flip = flip;
  }
  return FT_REAL(SDL_RenderCopyExF)(renderer, texture, source, destination, angle, centre, flip);
}

int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                       int vertexCount, const int* indices, int indexCount) {
  if (noting && vertexCount > 0) {
    SdlCall& c = note(SdlCall::Kind::Geometry, renderer, texture);
    c.firstVertex = noting->vertices.size();
    c.vertexCount = static_cast<std::size_t>(vertexCount);
    noting->vertices.insert(noting->vertices.end(), vertices, vertices + vertexCount);
    if (indices && indexCount > 0) {
      c.firstIndex = noting->indices.size();
      c.indexCount = static_cast<std::size_t>(indexCount);
      noting->indices.insert(noting->indices.end(), indices, indices + indexCount);
    }
  }
  return FT_REAL(SDL_RenderGeometry)(renderer, texture, vertices, vertexCount, indices, indexCount);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  if (noting) note(SdlCall::Kind::Present, renderer, nullptr);
  presentThreadTime = threadCpuNanos();
  FT_REAL(SDL_RenderPresent)(renderer);
}

int SDL_RenderSetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
  if (noting) noteRects(note(SdlCall::Kind::ClipRect, renderer, nullptr), rect, 1);
  return FT_REAL(SDL_RenderSetClipRect)(renderer, rect);
}

int SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
  if (noting) noteRects(note(SdlCall::Kind::FillRect, renderer, nullptr), rect, 1);
  return FT_REAL(SDL_RenderFillRect)(renderer, rect);
}

// Sends the frame's changed part of the batch: "present" for a frame drawn by changes.
int SDL_RenderFlush(SDL_Renderer* renderer) {
  if (noting) note(SdlCall::Kind::Flush, renderer, nullptr);
  presentThreadTime = threadCpuNanos();
  return FT_REAL(SDL_RenderFlush)(renderer);
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  if (noting) {
    SdlCall& c = note(SdlCall::Kind::UpdateWindowRects, nullptr, nullptr);
    c.window = window;
    noteRects(c, rects, count);
  }
  return FT_REAL(SDL_UpdateWindowSurfaceRects)(window, rects, count);
}

SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface) {
  SDL_Texture* texture = FT_REAL(SDL_CreateTextureFromSurface)(renderer, surface);
  if (surface) track(texture, surface->w, surface->h);
  return texture;
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int width,
                               int height) {
  SDL_Texture* texture = FT_REAL(SDL_CreateTexture)(renderer, format, access, width, height);
  track(texture, width, height);
  return texture;
}

void SDL_DestroyTexture(SDL_Texture* texture) {
  auto& sizes = textureSizes();
  if (const auto it = sizes.find(texture); it != sizes.end()) {
    bytesAlive -= it->second;
    sizes.erase(it);
  }
  FT_REAL(SDL_DestroyTexture)(texture);
}

}  // extern "C"

}  // namespace bench

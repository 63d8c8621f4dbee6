#include "ViewDraws.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine::sdl {

namespace {

// Far enough outside any view to stand for "everywhere".
constexpr float kFar = 1e6f;

// The whole-pixel box around the area from (left, top) to (right, bottom), `pad` pixels wider on
// every side; everywhere when a coordinate is not a number.
SDL_Rect pixelBox(float left, float top, float right, float bottom, int pad) {
  if (!(std::isfinite(left) && std::isfinite(top) && std::isfinite(right) &&
        std::isfinite(bottom))) {
    left = top = -kFar;
    right = bottom = kFar;
  }
  const auto edge = [](float v) { return static_cast<int>(std::clamp(v, -kFar, kFar)); };
  const int x0 = edge(std::floor(std::min(left, right))) - pad;
  const int y0 = edge(std::floor(std::min(top, bottom))) - pad;
  const int x1 = edge(std::ceil(std::max(left, right))) + pad;
  const int y1 = edge(std::ceil(std::max(top, bottom))) + pad;
  return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect boundsOf(const ViewDraw& draw, std::span<const SDL_Vertex> vertices) {
  const SDL_FRect& d = draw.destination;
  switch (draw.kind) {
    case ViewDraw::Kind::Fill:
      return pixelBox(-kFar, -kFar, kFar, kFar, 0);
    case ViewDraw::Kind::Copy:
      return pixelBox(d.x, d.y, d.x + d.w, d.y + d.h, 1);
    case ViewDraw::Kind::CopyEx: {
      const double radians = draw.angle * std::numbers::pi / 180.0;
      const auto c = static_cast<float>(std::fabs(std::cos(radians)));
      const auto s = static_cast<float>(std::fabs(std::sin(radians)));
      const float halfWidth = 0.5f * (d.w * c + d.h * s);
      const float halfHeight = 0.5f * (d.w * s + d.h * c);
      const float cx = d.x + d.w * 0.5f;
      const float cy = d.y + d.h * 0.5f;
      return pixelBox(cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight, 2);
    }
    case ViewDraw::Kind::Geometry: {
      if (vertices.empty()) return {0, 0, 0, 0};
      float left = vertices[0].position.x;
      float right = left;
      float top = vertices[0].position.y;
      float bottom = top;
      for (const SDL_Vertex& v : vertices) {
        left = std::min(left, v.position.x);
        right = std::max(right, v.position.x);
        top = std::min(top, v.position.y);
        bottom = std::max(bottom, v.position.y);
      }
      return pixelBox(left, top, right, bottom, 1);
    }
  }
  return pixelBox(-kFar, -kFar, kFar, kFar, 0);
}

// Fills, one-texel-to-one-pixel copies and turned copies (the software renderer scales and turns
// the picture first and copies the result one to one) are cut by a clip pixel for pixel. A scaled
// plain copy samples from where the cut falls, and triangles are not known to be cut exactly, so
// those are only ever drawn whole.
bool clipsExactly(const ViewDraw& draw) {
  return draw.kind == ViewDraw::Kind::Fill || draw.kind == ViewDraw::Kind::CopyEx ||
         (draw.kind == ViewDraw::Kind::Copy &&
          draw.destination.w == static_cast<float>(draw.pixelWidth) &&
          draw.destination.h == static_cast<float>(draw.pixelHeight));
}

bool isEmpty(const SDL_Rect& r) {
  return r.w <= 0 || r.h <= 0;
}

SDL_Rect within(const SDL_Rect& r, const SDL_Rect& view) {
  SDL_Rect out{0, 0, 0, 0};
  if (!SDL_IntersectRect(&r, &view, &out)) return {0, 0, 0, 0};
  return out;
}

void grow(SDL_Rect& area, const SDL_Rect& r) {
  if (isEmpty(r)) return;
  if (isEmpty(area)) {
    area = r;
    return;
  }
  SDL_Rect both;
  SDL_UnionRect(&area, &r, &both);
  area = both;
}

// The software renderer places a plain copy at whole pixels, cutting each of x, y, width and
// height toward zero: two copies that differ by less land on the same pixels.
bool sameWholePixels(const SDL_FRect& p, const SDL_FRect& q) {
  const auto same = [](float a, float b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    return static_cast<long long>(std::clamp(a, -kFar, kFar)) ==
           static_cast<long long>(std::clamp(b, -kFar, kFar));
  };
  return same(p.x, q.x) && same(p.y, q.y) && same(p.w, q.w) && same(p.h, q.h);
}

bool sameDraw(const ViewDraw& a, const ViewDraw& b) {
  const auto samePlace = [&] {
    const SDL_FRect& p = a.destination;
    const SDL_FRect& q = b.destination;
    if (a.kind == ViewDraw::Kind::Copy) return sameWholePixels(p, q);
    return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
  };
  return a.kind == b.kind && a.picture == b.picture && a.handle == b.handle &&
         a.pixelWidth == b.pixelWidth && a.pixelHeight == b.pixelHeight && samePlace() &&
         a.angle == b.angle && a.flip == b.flip && a.tint == b.tint && a.color == b.color &&
         a.blend == b.blend;
}

}  // namespace

void runDraw(SDL_Renderer* renderer, const ViewDraw& draw, std::span<const SDL_Vertex> vertices,
             bool clipped) {
  const Color4 c = draw.color;
  switch (draw.kind) {
    case ViewDraw::Kind::Fill:
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
      // A clear ignores the clip rectangle; a fill of the whole view keeps to it.
      if (clipped) {
        SDL_RenderFillRect(renderer, nullptr);
      } else {
        SDL_RenderClear(renderer);
      }
      return;
    case ViewDraw::Kind::Geometry:
      SDL_SetTextureBlendMode(draw.handle, draw.blend);
      SDL_SetTextureColorMod(draw.handle, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(draw.handle, c.a);
      SDL_RenderGeometry(renderer, draw.handle, vertices.data(), static_cast<int>(vertices.size()),
                         nullptr, 0);
      return;
    case ViewDraw::Kind::Copy:
    case ViewDraw::Kind::CopyEx:
      SDL_SetTextureBlendMode(draw.handle, draw.blend);
      SDL_SetTextureColorMod(draw.handle, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(draw.handle, c.a);
      if (draw.kind == ViewDraw::Kind::Copy) {
        SDL_RenderCopyF(renderer, draw.handle, nullptr, &draw.destination);
      } else {
        SDL_RenderCopyExF(renderer, draw.handle, nullptr, &draw.destination, draw.angle, nullptr,
                          draw.flip);
      }
      return;
  }
}

void ViewDraws::beginFrame() {
  // A frame that was begun and never ended left the view without its draws.
  if (!draws_.empty()) {
    draws_.clear();
    vertices_.clear();
    forget();
  }
  drawnThrough_ = false;
}

void ViewDraws::add(const ViewDraw& draw, std::span<const SDL_Vertex> vertices,
                    std::shared_ptr<const void> picture) {
  Kept kept{draw,   vertices_.size(), vertices.size(), boundsOf(draw, vertices), clipsExactly(draw),
            nullptr};
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  if (drawnThrough_) {
    runDraw(renderer_, draw, vertices, false);
  } else {
    kept.picture = std::move(picture);
  }
  draws_.push_back(std::move(kept));
}

void ViewDraws::drawThrough() {
  if (drawnThrough_) return;
  // The kept draws go into the view, even when asked for while a render target is drawn into.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (target) SDL_SetRenderTarget(renderer_, nullptr);
  runAll(nullptr);
  if (target) SDL_SetRenderTarget(renderer_, target);
  for (Kept& kept : draws_) kept.picture.reset();
  drawnThrough_ = true;
}

std::span<const SDL_Vertex> ViewDraws::verticesOf(const Kept& kept,
                                                  const std::vector<SDL_Vertex>& all) const {
  return {all.data() + kept.firstVertex, kept.vertexCount};
}

bool ViewDraws::sameAsBefore(std::size_t index) const {
  if (index >= draws_.size() || index >= lastDraws_.size()) return false;
  const Kept& now = draws_[index];
  const Kept& before = lastDraws_[index];
  if (!sameDraw(now.draw, before.draw) || now.vertexCount != before.vertexCount) return false;
  const auto a = verticesOf(now, vertices_);
  const auto b = verticesOf(before, lastVertices_);
  return a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

ViewDraws::Area ViewDraws::changedArea(const SDL_Rect& view) const {
  // Outside every draw that differs from the one in its place last frame, the same draws come
  // in the same order, so each pixel there comes out as it did.
  Area area;
  const std::size_t count = std::max(draws_.size(), lastDraws_.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (sameAsBefore(i)) continue;
    if (i < draws_.size()) area.add(within(draws_[i].bounds, view));
    if (i < lastDraws_.size()) area.add(within(lastDraws_[i].bounds, view));
  }
  // A draw that a clip would not cut exactly is drawn whole, so the area takes it all in. Each
  // pass may bring in more such draws; a chain that would take many passes gets the whole view.
  constexpr int kMaxPasses = 8;
  int passes = 0;
  for (bool grown = !area.rects.empty(); grown; ++passes) {
    if (passes == kMaxPasses || area.holds(view)) {
      area.rects.assign(1, view);
      break;
    }
    grown = false;
    for (const Kept& kept : draws_) {
      if (kept.clipsExactly) continue;
      const SDL_Rect bounds = within(kept.bounds, view);
      if (area.meets(bounds) && !area.holds(bounds)) {
        area.add(bounds);
        grown = true;
      }
    }
  }
  return area;
}

void ViewDraws::Area::add(SDL_Rect r) {
  if (isEmpty(r)) return;
  // Rectangles that overlap become one, so no pixel is drawn twice.
  for (std::size_t i = 0; i < rects.size();) {
    if (SDL_HasIntersection(&rects[i], &r)) {
      grow(r, rects[i]);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
      i = 0;
    } else {
      ++i;
    }
  }
  rects.push_back(r);
  if (rects.size() > kMaxRects) {
    SDL_Rect all = rects[0];
    for (const SDL_Rect& each : rects) grow(all, each);
    rects.assign(1, all);
  }
}

bool ViewDraws::Area::meets(const SDL_Rect& r) const {
  return std::any_of(rects.begin(), rects.end(),
                     [&](const SDL_Rect& each) { return SDL_HasIntersection(&each, &r); });
}

bool ViewDraws::Area::holds(const SDL_Rect& r) const {
  return isEmpty(r) || std::any_of(rects.begin(), rects.end(), [&](const SDL_Rect& each) {
           SDL_Rect both;
           SDL_UnionRect(&each, &r, &both);
           return SDL_RectEquals(&both, &each);
         });
}

void ViewDraws::runAll(const SDL_Rect* clip) {
  for (const Kept& kept : draws_) {
    if (clip && !SDL_HasIntersection(&kept.bounds, clip)) continue;
    runDraw(renderer_, kept.draw, verticesOf(kept, vertices_), clip != nullptr);
  }
}

bool ViewDraws::runClipped(const Area& area) {
  for (const SDL_Rect& rect : area.rects) {
    if (SDL_RenderSetClipRect(renderer_, &rect) != 0) return false;
    runAll(&rect);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  return true;
}

void ViewDraws::endFrame() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect view{0, 0, width, height};
  Area area;
  if (lastValid_ && !drawnThrough_) {
    area = changedArea(view);
  } else {
    area.add(view);
  }
  bool shown = true;
  if (drawnThrough_) {
    SDL_RenderPresent(renderer_);
  } else if (area.holds(view)) {
    runAll(nullptr);
    SDL_RenderPresent(renderer_);
  } else if (!area.rects.empty()) {
    if (runClipped(area)) {
      SDL_RenderFlush(renderer_);
      shown = SDL_UpdateWindowSurfaceRects(window_, area.rects.data(),
                                           static_cast<int>(area.rects.size())) == 0;
    } else {
      // Without a clip every draw goes whole, over pixels already drawn this frame.
      shown = false;
    }
  }
  keepForNextFrame(shown);
}

void ViewDraws::keepForNextFrame(bool shown) {
  for (Kept& kept : draws_) kept.picture.reset();
  std::swap(draws_, lastDraws_);
  std::swap(vertices_, lastVertices_);
  draws_.clear();
  vertices_.clear();
  // A window that failed to take the frame shows something else: the next one goes whole.
  lastValid_ = shown;
  drawnThrough_ = false;
}

}  // namespace engine::sdl

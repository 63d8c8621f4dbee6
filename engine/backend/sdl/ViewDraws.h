// The frame's draws into a window's view on the software renderer, kept until the frame ends.
// Compared with the last frame's, they tell which part of the view changed; only that part is
// drawn again and sent to the window. An idle screen where a title sways then costs a fraction of
// a whole frame, and a screen where nothing moves costs nothing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Geometry.h"

namespace engine::sdl {

/// One drawing call into the view, with the texture state it needs.
struct ViewDraw {
  enum class Kind : std::uint8_t { Fill, Copy, CopyEx, Geometry };
  Kind kind = Kind::Fill;
  std::uint64_t picture = 0;  ///< The picture's serial; 0 for a fill.
  SDL_Texture* handle = nullptr;
  int pixelWidth = 0;  ///< Of `handle`.
  int pixelHeight = 0;
  SDL_FRect destination{};
  double angle = 0;
  SDL_RendererFlip flip = SDL_FLIP_NONE;
  Color4 tint{};   ///< As the caller asked for it; a tinted copy of the picture carries it.
  Color4 color{};  ///< Colour and opacity modulation, or the colour of a fill.
  SDL_BlendMode blend = SDL_BLENDMODE_NONE;
};

/// Makes `draw` on `renderer` (geometry from `vertices`). A fill clears the view, or only the
/// clip rectangle when `clipped`.
void runDraw(SDL_Renderer* renderer, const ViewDraw& draw, std::span<const SDL_Vertex> vertices,
             bool clipped);

class ViewDraws {
 public:
  ViewDraws(SDL_Renderer* renderer, SDL_Window* window) : renderer_(renderer), window_(window) {}

  /// Starts a frame.
  void beginFrame();
  /// Keeps `draw` for the end of the frame, and `picture` alive until then. Once the frame has
  /// been drawn through, draws straight away.
  void add(const ViewDraw& draw, std::span<const SDL_Vertex> vertices,
           std::shared_ptr<const void> picture);
  /// Draws what the frame has so far, whole; the rest of the frame is drawn as it comes. Needed
  /// before the view is read, and before a picture the kept draws use goes away.
  void drawThrough();
  /// Draws what changed since the last frame and sends it to the window.
  void endFrame();
  /// The next frame is drawn and sent whole: the window lost what it showed.
  void forget() { lastValid_ = false; }

 private:
  struct Kept {
    ViewDraw draw;
    std::size_t firstVertex = 0;
    std::size_t vertexCount = 0;
    SDL_Rect bounds{};  ///< Output pixels it may change (not cut to the view).
    bool clipsExactly =
        false;  ///< Under a clip it changes, inside it, exactly what it would whole.
    std::shared_ptr<const void> picture;
  };
  /// Pixels of the view as a few rectangles that do not overlap.
  struct Area {
    /// Beyond this many, the rectangles become the one around them all.
    static constexpr std::size_t kMaxRects = 8;
    std::vector<SDL_Rect> rects;
    void add(SDL_Rect r);
    bool meets(const SDL_Rect& r) const;
    /// True when one rectangle holds all of `r`.
    bool holds(const SDL_Rect& r) const;
  };
  std::span<const SDL_Vertex> verticesOf(const Kept& kept,
                                         const std::vector<SDL_Vertex>& all) const;
  bool sameAsBefore(std::size_t index) const;
  /// The part of the view outside which this frame comes out as the last one.
  Area changedArea(const SDL_Rect& view) const;
  /// Runs the frame's draws; with a clip, only those that reach into it.
  void runAll(const SDL_Rect* clip);
  /// Runs the frame's draws into each rectangle of `area` under a clip; false when no clip is set.
  bool runClipped(const Area& area);
  void keepForNextFrame(bool shown);

  SDL_Renderer* renderer_;
  SDL_Window* window_;
  std::vector<Kept> draws_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<Kept> lastDraws_;
  std::vector<SDL_Vertex> lastVertices_;
  bool lastValid_ = false;  ///< The view shows the last frame's draws.
  bool drawnThrough_ = false;
};

}  // namespace engine::sdl

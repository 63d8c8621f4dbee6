// The textures drawn at run time (render-to-picture), which have no file to be read from again:
// each keeps the drawing that made it, and after the device lost its pictures' pixels it is drawn
// again once, at the start of the next frame (outside any drawing), and uploaded in place. No
// copy of their pixels is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Render.h"

namespace engine {

class RenderPicture;

/// Draws a picture's pixels into `picture`, a fresh transparent one of the picture's size:
/// begins, draws the nodes and ends. False when it cannot.
using PictureDrawing = std::function<bool(RenderPicture& picture)>;

class DrawnTextures {
 public:
  /// Keeps `redraw` for `texture` as long as the texture lives.
  void add(const std::shared_ptr<Texture>& texture, PictureDrawing redraw);
  /// When `device` lost its pictures since the last call, draws every texture still alive again
  /// and uploads its pixels in place of the lost ones; one that cannot be drawn or uploaded
  /// shows the placeholder's checks, with one log line.
  void restoreIfLost(RenderDevice& device);
  /// The textures kept (alive or not yet forgotten).
  std::size_t size() const { return entries_.size(); }
  /// Forgets every texture (the device is replaced).
  void clear();

 private:
  struct Entry {
    std::weak_ptr<Texture> texture;
    PictureDrawing redraw;
  };
  void forgetGone();

  std::vector<Entry> entries_;
  std::uint64_t losses_ = 0;
};

}  // namespace engine

// Drawing nodes into an off-screen picture and saving it as a PNG in the writable directory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/DrawnTextures.h"
#include "engine/Node.h"
#include "engine/Render.h"

namespace engine {

/// An off-screen picture, one pixel per design unit.
class RenderPicture : public Node {
 public:
  /// A transparent picture of `width` x `height` pixels (one per design unit); null on failure.
  static std::shared_ptr<RenderPicture> create(int width, int height);
  /// Starts drawing into the picture (cleared to transparent).
  void begin();
  /// Draws `node` and its children as they stand in design space.
  void drawNode(Node& node);
  void end();
  /// Saves the picture as `fileName` in the writable directory during the next frame, replacing
  /// an earlier file atomically; then calls `done(fullPath, ok)`. A failed save keeps the earlier
  /// file and reports false.
  void saveToFile(const std::string& fileName,
                  std::function<void(const std::string& fullPath, bool ok)> done);
  /// The picture's pixels now (row 0 at the top).
  PixelImage pixels();
  /// A texture of the picture's pixels now, `density` pixels per design unit (a sprite's
  /// picture); null when there is no device or it cannot hold them. `redraw` draws the same
  /// pixels into a fresh picture of this size: after the device lost its pictures, the core
  /// draws them with it at the start of the next frame and uploads them in place, as no copy is
  /// kept.
  std::shared_ptr<Texture> texture(float density, PictureDrawing redraw);

 private:
  std::unique_ptr<RenderTarget> target_;
  bool drawing_ = false;
};

}  // namespace engine

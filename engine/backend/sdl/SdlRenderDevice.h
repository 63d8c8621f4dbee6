// The drawing device on an SDL renderer, shared by the window and the headless canvas.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "ViewDraws.h"
#include "engine/Render.h"

namespace engine::sdl {

/// The SDL objects behind one device. Textures and render targets hold it too, so the renderer
/// outlives every texture made on it, whatever order the owners go in.
class SdlTexture;

struct SdlContext {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* canvas = nullptr;  ///< The headless device's off-screen pixels.
  bool ownsVideo = false;         ///< The video subsystem was started for this context.
  /// The pictures made on the renderer, to be filled again when it loses them.
  std::unordered_set<const SdlTexture*> textures;
  SdlContext() = default;
  SdlContext(const SdlContext&) = delete;
  SdlContext& operator=(const SdlContext&) = delete;
  ~SdlContext();
};

/// How a picture is drawn into the view: its size in output pixels and the tint multiplied into
/// it; `viewFormat` for an opaque one that is copied unblended in the view's own pixel format.
struct CopyKey {
  Color4 tint;
  int width = 0;
  int height = 0;
  bool viewFormat = false;
  friend bool operator==(const CopyKey&, const CopyKey&) = default;
};

/// A picture's copy drawn as `key` (null until it is made), and the last frame that drew it so.
struct DrawnCopy {
  CopyKey key;
  SDL_Texture* texture = nullptr;
  std::uint64_t lastFrame = 0;
};

class SdlRenderDevice : public RenderDevice {
 public:
  explicit SdlRenderDevice(std::shared_ptr<SdlContext> context);

  std::shared_ptr<Texture> createPlaceholder() override;
  std::shared_ptr<Texture> createTextureFromPixels(const PixelImage& image) override;
  std::shared_ptr<Texture> createTextureFromSource(int width, int height,
                                                   PixelSource source) override;
  bool replacePixels(const Texture& texture, const PixelImage& image) override;
  void beginFrame(Color4 clear) override;
  void endFrame() override;
  void drawTexture(const Texture& texture, const Affine& toDesign, Color4 color,
                   BlendFunc blend) override;
  void drawTriangles(const Texture& texture, std::span<const Vertex> vertices,
                     BlendFunc blend) override;
  std::unique_ptr<RenderTarget> createRenderTarget(int width, int height) override;
  void beginTarget(RenderTarget& target) override;
  void endTarget() override;
  PixelImage readPixels(RenderTarget& target) override;
  PixelImage readViewPixels() override;

  const SdlContext& context() const { return *context_; }
  /// Draws the next frame whole: the window lost what it showed (uncovered, resized).
  void redrawWholeView();
  /// The renderer lost its textures (SDL's render device or targets reset): every picture is
  /// filled from its source again when next drawn (the core draws the ones drawn at run time
  /// again first), and the next frame is drawn whole.
  void picturesLost();

 private:
  /// Design units to output pixels (origin top-left, y down), of the view or a render target.
  Affine currentMapping() const;
  const SdlTexture* usableTexture(const Texture& texture) const;
  SDL_Texture* targetTexture(RenderTarget& target) const;
  /// Draws `draw`'s picture through `texelToPixel` as two triangles (a skewed picture).
  void drawGeometry(ViewDraw draw, const Affine& texelToPixel, const SdlTexture& texture);
  /// Makes `draw` now, or keeps it for the end of the frame when the view is redrawn by changes.
  void submit(const ViewDraw& draw, std::span<const SDL_Vertex> vertices,
              const SdlTexture* picture);
  PixelImage readCurrent(int width, int height);
  /// Clears the view with the frame's colour if that has not been done yet.
  void clearIfPending();
  /// True when a copy to `rect` (output pixels) draws every pixel of the view.
  bool coversView(const SDL_FRect& rect) const;
  /// Points `draw` at a copy of `texture` at its size in the view, with its tint in it when
  /// `normalBlend` (unblended when it `hides` what is behind it); false when it needs none or
  /// there is none yet.
  bool useDrawnCopy(ViewDraw& draw, const SdlTexture& texture, bool normalBlend, bool hides);
  /// `texture` drawn as `key` into a picture of its own, once it is drawn so in two frames
  /// running, so that drawing it costs a plain unscaled copy; null until then.
  SDL_Texture* steadyCopy(const SdlTexture& texture, const CopyKey& key);
  SDL_Texture* makeDrawnCopy(const SdlTexture& texture, const CopyKey& key);
  /// Drops the copies that this frame did not draw.
  void dropUnusedCopies();

  std::shared_ptr<SdlContext> context_;
  /// Format of the opaque pictures' copies for the view; UNKNOWN when they need none.
  Uint32 viewCopyFormat_;
  /// Render targets being drawn into, innermost last; empty while drawing into the view.
  std::vector<SDL_Texture*> targets_;
  std::vector<int> targetHeights_;
  /// The frame's clear colour until the view has been cleared.
  std::optional<Color4> pendingClear_;
  /// The frame's draws into the view when only changes are drawn again (a software window, which
  /// also bakes steady tints into copies); null otherwise.
  std::unique_ptr<ViewDraws> viewDraws_;
  /// Frames begun so far.
  std::uint64_t frame_ = 0;
  /// The pictures that hold drawn copies.
  std::vector<std::weak_ptr<const SdlTexture>> withCopies_;
};

}  // namespace engine::sdl

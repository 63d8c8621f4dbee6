// The view's geometry: the view's pixels, the platform's buffer (the output) it is shown in,
// letterboxed, and the design space laid over it with the exact-fit policy.
#pragma once

#include "engine/Geometry.h"
#include "engine/Render.h"
#include "engine/ViewMapping.h"

namespace engine {

class ViewGeometry {
 public:
  /// True once a backend has given the stage a view.
  bool hasView() const { return hasView_; }
  /// Sets the view's size in pixels (the backend does this, or the application if none did);
  /// the output is the same size.
  void setFrameSize(Size pixels);
  Size frameSize() const { return frameSize_; }
  /// The platform's drawing buffer is now `pixels` (a resized page or window, a turned tablet,
  /// another pixel ratio). Until a design size is set the view takes this size; after that the
  /// view keeps the size it launched with and is drawn letterboxed into the output, so the
  /// layout chosen at launch never changes its aspect.
  void setOutputSize(Size pixels);
  Size outputSize() const { return outputSize_; }
  /// Gives the view its own size in pixels, apart from the output's (an application that lays
  /// out in one shape whatever the screen's): the output keeps its size and shows the view
  /// letterboxed, as after a change of the output.
  void setViewSize(Size pixels);
  /// Where the view lies in a device's buffer of `output` pixels (origin top-left): the largest
  /// rectangle of the view's aspect, centred.
  Rect viewport(Size output) const;
  /// Design units to pixels (origin top-left, y down) of a device's buffer of `output` pixels,
  /// inside its viewport; the map a device draws the view with.
  Affine designToOutput(Size output) const;
  /// How pointer positions on `surface` (window points, CSS pixels), which shows the whole
  /// output, become view pixels: through the letterbox.
  ViewMapping pointerMapping(Size surface) const;
  /// The colour of the bars beside a letterboxed view (black until set). While there are bars
  /// the whole output starts each frame in it; the scene's background covers the view.
  void setLetterboxColor(Color4 color) { letterboxColor_ = color; }
  Color4 letterboxColor() const { return letterboxColor_; }
  /// Sets the design size with the exact-fit policy: the design space fills the whole view,
  /// stretched on each axis.
  void setDesignSize(Size design);
  /// The window size in design units once a design size is set, the frame size before.
  Size windowSize() const;
  /// A view point (pixels, origin top-left) in design units (origin bottom-left).
  Vec2 viewToDesign(Vec2 viewPixels) const;
  /// Design units to view pixels on each axis.
  float scaleX() const;
  float scaleY() const;
  /// True when `output` shows bars beside the view (half a pixel or more).
  bool hasBars(Size output) const;

 private:
  bool hasView_ = false;
  Size frameSize_;
  Size outputSize_;
  Color4 letterboxColor_{0, 0, 0, 255};
  Size designSize_;
  bool hasDesignSize_ = false;
};

}  // namespace engine

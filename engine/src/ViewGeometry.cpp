#include "engine/ViewGeometry.h"

#include "engine/Log.h"

namespace engine {

void ViewGeometry::setFrameSize(Size pixels) {
  frameSize_ = pixels;
  outputSize_ = pixels;
  hasView_ = true;
}

void ViewGeometry::setOutputSize(Size pixels) {
  if (!hasDesignSize_) {
    setFrameSize(pixels);
    return;
  }
  outputSize_ = pixels;
}

void ViewGeometry::setViewSize(Size pixels) {
  if (!(pixels.width > 0) || !(pixels.height > 0)) {
    log("view size %gx%g refused: both sides must be positive", pixels.width, pixels.height);
    return;
  }
  const Size output = hasView_ ? outputSize_ : pixels;
  frameSize_ = pixels;
  outputSize_ = output;
  hasView_ = true;
}

Rect ViewGeometry::viewport(Size output) const {
  return letterbox(output, frameSize_);
}

Affine ViewGeometry::designToOutput(Size output) const {
  const Rect view = viewport(output);
  if (frameSize_.width <= 0 || frameSize_.height <= 0) return {1, 0, 0, -1, 0, view.size.height};
  const float toOutput = view.size.width / frameSize_.width;
  return {scaleX() * toOutput,
          0,
          0,
          -scaleY() * toOutput,
          view.origin.x,
          view.origin.y + view.size.height};
}

ViewMapping ViewGeometry::pointerMapping(Size surface) const {
  // The view is always letterboxed into the output; with no bars that is plain scaling.
  return {surface, frameSize_, true};
}

void ViewGeometry::setDesignSize(Size design) {
  if (design.width <= 0 || design.height <= 0) {
    log("design size %gx%g refused: both sides must be positive", design.width, design.height);
    return;
  }
  designSize_ = design;
  hasDesignSize_ = true;
}

Size ViewGeometry::windowSize() const {
  return hasDesignSize_ ? designSize_ : frameSize_;
}

float ViewGeometry::scaleX() const {
  return hasDesignSize_ && frameSize_.width > 0 ? frameSize_.width / designSize_.width : 1.0f;
}

float ViewGeometry::scaleY() const {
  return hasDesignSize_ && frameSize_.height > 0 ? frameSize_.height / designSize_.height : 1.0f;
}

Vec2 ViewGeometry::viewToDesign(Vec2 viewPixels) const {
  const float frameHeight = frameSize_.height > 0 ? frameSize_.height : windowSize().height;
  return {viewPixels.x / scaleX(), (frameHeight - viewPixels.y) / scaleY()};
}

bool ViewGeometry::hasBars(Size output) const {
  // Rounding in the fit leaves no bar: half a pixel or more does.
  const Size shown = viewport(output).size;
  return output.width - shown.width >= 0.5f || output.height - shown.height >= 0.5f;
}

}  // namespace engine

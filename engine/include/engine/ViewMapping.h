// From where a platform says the pointer is to view pixels.
#pragma once

#include "engine/Geometry.h"

namespace engine {

/// The largest rectangle of `inner`'s aspect that fits `outer`, centred in it (origin top-left):
/// where a view that keeps its aspect lies, with bars on two sides. All of `outer` when either
/// size is empty.
Rect letterbox(Size outer, Size inner);

/// The drawing buffer, in whole pixels, of a surface of `surface` platform units (CSS pixels)
/// at `ratio` pixels a unit, with the ratio lowered as far as it must be for neither side to
/// pass `limit` (a GPU's largest buffer); the buffer keeps the surface's aspect. Empty when the
/// surface is.
Size drawingBufferFor(Size surface, float ratio, Size limit);

/// A platform's pointer moves over a surface (a window, a canvas element) measured in its own
/// units, which a high-density screen makes coarser than the view's pixels (a window of
/// 512 x 384 points showing a view of 1024 x 768 pixels). The view fills the whole surface,
/// stretched on each axis, or, keeping its aspect, is scaled evenly and centred with bars on
/// two sides (letterboxed).
struct ViewMapping {
  /// The pointer's surface in platform units (window points, CSS pixels).
  Size surface;
  /// The view in pixels.
  Size view;
  /// True when the view keeps its aspect inside the surface instead of filling it.
  bool keepsAspect = false;

  /// `point` in platform units (origin top-left of the surface) as view pixels (origin top-left
  /// of the view). A point on a bar lies outside the view. With an empty surface or view the
  /// point is returned as it is.
  Vec2 toView(Vec2 point) const;
};

}  // namespace engine

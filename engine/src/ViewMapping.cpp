#include "engine/ViewMapping.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect letterbox(Size outer, Size inner) {
  if (outer.width <= 0 || outer.height <= 0 || inner.width <= 0 || inner.height <= 0) {
    return {{0, 0}, outer};
  }
  // Outer units per inner unit, the same on both axes; the bars share what is left over.
  const float scale = std::min(outer.width / inner.width, outer.height / inner.height);
  const Size fitted{inner.width * scale, inner.height * scale};
  return {{(outer.width - fitted.width) / 2, (outer.height - fitted.height) / 2}, fitted};
}

Size drawingBufferFor(Size surface, float ratio, Size limit) {
  if (!(surface.width > 0) || !(surface.height > 0) || !(ratio > 0)) return {};
  const float fitting =
      std::min({ratio, limit.width / surface.width, limit.height / surface.height});
  // Rounding must not take a side past the limit the ratio was lowered for.
  return {std::min(limit.width, std::max(1.0f, std::round(surface.width * fitting))),
          std::min(limit.height, std::max(1.0f, std::round(surface.height * fitting)))};
}

Vec2 ViewMapping::toView(Vec2 point) const {
  if (surface.width <= 0 || surface.height <= 0 || view.width <= 0 || view.height <= 0) {
    return point;
  }
  if (!keepsAspect) {
    return {point.x * view.width / surface.width, point.y * view.height / surface.height};
  }
  const Rect shown = letterbox(surface, view);
  const float scale = shown.size.width / view.width;
  return {(point.x - shown.origin.x) / scale, (point.y - shown.origin.y) / scale};
}

}  // namespace engine

#include "engine/ViewMapping.h"

#include <algorithm>

namespace engine {

Vec2 ViewMapping::toView(Vec2 point) const {
  if (surface.width <= 0 || surface.height <= 0 || view.width <= 0 || view.height <= 0) {
    return point;
  }
  if (!keepsAspect) {
    return {point.x * view.width / surface.width, point.y * view.height / surface.height};
  }
  // Surface units per view pixel, the same on both axes; the bars share what is left over.
  const float scale = std::min(surface.width / view.width, surface.height / view.height);
  const float left = (surface.width - view.width * scale) / 2;
  const float top = (surface.height - view.height * scale) / 2;
  return {(point.x - left) / scale, (point.y - top) / scale};
}

}  // namespace engine

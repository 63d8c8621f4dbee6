// Where things stand on a level's board, in play-layer coordinates (design units, y up): the
// walkable road graph, the markers, and the mapping of a sprite's picture onto the layer.
#pragma once

#include <span>
#include <vector>

#include "LevelDef.h"

namespace art {

/// Width of the road in design units; the footprint's 48-unit tap box is wider.
inline constexpr double kRoadWidth = ::kRoadWidth;

/// A straight piece of road between two guide points.
struct RoadEdge {
  LevelPoint a;
  LevelPoint b;
};

/// A level's road: its guide point positions and the edges between them.
struct Road {
  std::vector<LevelPoint> points;
  std::vector<RoadEdge> edges;
};

/// The road of `level`: every pair of its distinct on-board guide points closer than its step
/// reach, exactly where a footprint can step, so exactly where road is drawn.
Road roadOfLevel(int level);

/// The road through the distinct on-board positions of `guidePoints` with an edge between every
/// two closer than `reach`.
Road roadOfPoints(std::span<const GuidePoint> guidePoints, double reach);

/// Distance from `p` to the nearest guide point or edge centre line of `road`.
double distanceToRoadCentre(const Road& road, LevelPoint p);

/// Distance from `p` to the nearest of `markers` (0 inside one), allowing for the marker's
/// vertical pulse to 1.2.
double distanceToMarkers(std::span<const LevelMarker> markers, LevelPoint p);

/// Maps play-layer coordinates to the pixels (1x, y down) of a picture `width` x `height` whose
/// sprite is centred at `centre` in the layer.
struct PictureFrame {
  LevelPoint centre;
  double width;
  double height;
  double px(double x) const { return x - centre.x + width / 2; }
  double py(double y) const { return centre.y + height / 2 - y; }
};

/// The layer position of the road sprite, and of the objects sprite.
inline constexpr LevelPoint kRoadCentre = {512.0f, 436.91f};
inline constexpr LevelPoint kObjectsCentre = {512.0f, 384.0f};
/// The border sprite stands at the window centre and is then raised by 9 to undo the layer's
/// offset, so in the layer it is centred 9 units higher than the objects.
inline constexpr LevelPoint kBorderCentre = {512.0f, 393.0f};
/// The layer stands 9 units below the screen.
inline constexpr double kLayerOffsetY = -9.0;

}  // namespace art

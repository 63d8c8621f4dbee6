// The four looks of the levels (groups 1-2, 3-5, 6-8, 9-10): ground, road and border colours and
// the decorations that stand around the road.
#pragma once

#include <span>
#include <string>

namespace art {

/// A decoration: the id of its drawing in motifs.svg, how often it is picked relative to the
/// others, and the smallest radius (design units) at which it still reads.
struct Motif {
  const char* id;
  int weight;
  double minRadius;
};

/// Colours are SVG colour strings.
struct Theme {
  const char* backgroundName;  ///< the group's background picture, e.g. "Level12background.png"
  const char* ground;          ///< base ground colour
  const char* groundLight;     ///< lighter ground patches
  const char* groundDark;      ///< darker ground patches and tufts
  const char* detail;          ///< small scattered details (petals, leaves, snowflakes)
  const char* roadRim;         ///< the road's edge
  const char* roadFill;        ///< the road under the footprints
  const char* border;          ///< outline of the road on narrow screens
  const char* accent;          ///< level panel frame and number badge
  std::span<const Motif> motifs;
};

/// The theme of `level` (1 to 10): the one of its definition's ground picture.
const Theme& themeOfLevel(int level);

/// The four themes in level order, one per background picture.
std::span<const Theme> allThemes();

}  // namespace art

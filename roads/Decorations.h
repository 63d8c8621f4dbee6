// Decorations around a road: motifs of the ground's theme, placed at random from a seed, clear
// of the road, the footprints, the markers, the board's edges and the settings corner.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "LevelDef.h"
#include "LevelGeometry.h"
#include "Theme.h"

namespace art {

/// Design radius of a drawing in motifs.svg: drawn within a circle of 50, outlines included.
inline constexpr double kMotifRadius = 52.0;

/// The largest radius (design units) a decoration is given.
inline constexpr double kMaxDecorationRadius = 54.0;

/// The picture of motif `id` by itself, as the game loads it ("Motif" + id + ".png"): the motif
/// centred in a square whose side is twice kMaxDecorationRadius, drawn at that radius.
std::string motifPictureName(const char* id);

/// One decoration: its centre in play-layer coordinates, its radius (design units) and the id
/// of its drawing in motifs.svg.
struct Decoration {
  LevelPoint centre;
  double radius;
  const char* motif;
};

/// The decorations of a board with `road` and `markers` on `theme`'s ground, from `seed`:
/// lower ones first, so they stand in front of higher ones when drawn in order.
std::vector<Decoration> placeDecorations(const Theme& theme, const Road& road,
                                         std::span<const LevelMarker> markers, std::uint64_t seed);

/// The decorations of built level `level`.
std::vector<Decoration> decorationsOfLevel(int level);

}  // namespace art

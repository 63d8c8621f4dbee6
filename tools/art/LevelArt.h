// SVG drawings of the level-derived pictures, sized from the picture table and placed for where
// each sprite stands in the play layer. rsvg-convert rasterises them at 1x and 2x.
#pragma once

#include <string>

#include "Theme.h"

namespace art {

/// The ground of a theme's background picture, `width` x `height` (full screen).
std::string backgroundSvg(const Theme& theme, int width, int height);

/// The road of `level`: every edge of the walkable graph as a rounded band, nothing else.
std::string roadSvg(int level, int width, int height);

/// The outline of the road of `level`, transparent on the road itself.
std::string borderSvg(int level, int width, int height);

/// The decorations of `level`, clear of the road, the footprints, the markers and the settings
/// corner. `motifDefs` is the content of the defs element of motifs.svg.
std::string objectsSvg(int level, int width, int height, const std::string& motifDefs);

/// The level-select panel of `level`: its board in miniature and its number, large.
std::string panelSvg(int level, int width, int height, const std::string& motifDefs);

/// Motif `id` by itself, centred in a `width` x `height` picture and as wide as it, for the game
/// to place at run time.
std::string motifSvg(const char* id, int width, int height, const std::string& motifDefs);

}  // namespace art

// Guide-point tables of levels 2 to 10, written by the level tool from the road sketches in
// assets/levels/.
#pragma once

#include <span>

#include "LevelTables.h"

/// The authored guide-point table of `level` (2 to 10); empty for any other level.
std::span<const GuidePoint> authoredGuidePointsOfLevel(int level);

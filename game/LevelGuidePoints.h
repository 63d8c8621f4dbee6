// Guide-point tables of the ten levels, written by the level tool from the sketches in
// assets/levels/.
#pragma once

#include <span>

#include "LevelTables.h"

/// The guide-point table sketched for `level` (1 to 10); empty for any other level.
std::span<const GuidePoint> sketchedGuidePoints(int level);

// What the level tool writes from laid-out levels: the game's guide-point tables and previews.
#pragma once

#include <string>
#include <vector>

#include "LevelDef.h"
#include "LevelSummary.h"

/// The C++ source of the guide-point tables; `levels[i]` holds level i + 1.
std::string guidePointSource(const std::vector<std::vector<GuidePoint>>& levels);

/// An SVG picture of a laid-out level (roads, slot numbers, markers) for authors to look at.
std::string levelPreviewSvg(const LevelSummary& summary, const std::vector<GuidePoint>& points);

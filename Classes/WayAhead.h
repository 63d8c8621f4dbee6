// The road ahead of a trail: the next guide points on the shortest way to the level's goal.
#pragma once

#include <vector>

#include "LevelTables.h"

/// Up to `steps` guide points of `level` that follow `from` on a shortest way to the level's
/// goal slot, each closer than the level's step reach to the one before and none of them in
/// `taken`; the point after `from` first. Empty when `from` is the goal, no guide point of the
/// level, or the goal cannot be reached.
std::vector<GuidePoint> wayAhead(int level, int from, const std::vector<int>& taken, int steps);

// Tracing on the trail alone: finger paths in layer units, and what a trail laid.
#pragma once

#include <functional>
#include <vector>

#include "Trail.h"
#include "engine/Geometry.h"

namespace game_test {

/// `line` shifted sideways by `offset` units (positive to the left of the walking direction).
/// Sharp corners meet where the shifted pieces cross when that stays `offset` from `line` (an
/// inner corner); round an outer corner the finger keeps its distance. `rounded` then cuts
/// every corner as a finger that rounds bends does, never further than `limit` from `line`.
std::vector<engine::Vec2> shiftedPath(const std::vector<engine::Vec2>& line, float offset,
                                      bool rounded, float limit);
/// The point of the polyline `path` nearest to `p`.
engine::Vec2 nearestOnPath(const std::vector<engine::Vec2>& path, engine::Vec2 p);
/// Distance from `p` to the polyline `path`.
float distanceToPath(const std::vector<engine::Vec2>& path, engine::Vec2 p);

/// True when the polyline `path` passes through `box` (edges included).
bool pathMeetsBox(const std::vector<engine::Vec2>& path, const engine::Rect& box);

/// The trail of `level` (1 to kLevelCount) from its definition, boxes of the shipped picture; no
/// guide points for any other level.
Trail trailOfLevel(int level);

/// Guide points of `slots` in order, on `trail`.
std::vector<engine::Vec2> pointsOf(const Trail& trail, const std::vector<int>& slots);
/// The guide slots of the trail's footprints, from trail slot 1 to the newest.
std::vector<int> laidGuides(const Trail& trail);

/// Drags from guide to guide of `slots` (from the first, not sent), each piece in equal moves of
/// at most `stride` units ending on the guide point, until `stop` says so after a move.
void dragAlongGuides(Trail& trail, const std::vector<int>& slots, float stride,
                     const std::function<bool()>& stop);

/// Moves a finger along `path` (from its first point, which it does not send) `stride` units a
/// move on `trail`; after each move calls `stop` and ends early when it says so.
void moveThrough(Trail& trail, const std::vector<engine::Vec2>& path, float stride,
                 const std::function<bool()>& stop);

}  // namespace game_test

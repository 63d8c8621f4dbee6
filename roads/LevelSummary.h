// What each level's guide-point table must be: slot numbers, slot 1, the goal and parked slots,
// with the level's step reach and marker anchors. The reference that the checker holds tables to
// and from which the level tool numbers its slots.
#pragma once

#include <vector>

#include "LevelDef.h"

/// The fixed facts of one level's guide-point table.
struct LevelSummary {
  int level;
  /// Every slot number the table lists, ascending.
  std::vector<int> slots;
  /// Slot 1 exactly as it must stand.
  GuidePoint first;
  /// The goal slot exactly as it must stand.
  GuidePoint goal;
  /// Slots parked outside the picture on purpose, exactly as they must stand.
  std::vector<GuidePoint> parked;
  /// How far a footprint may step, in design units.
  float reach;
  /// Anchors of the Start and Finish markers.
  LevelPoint start;
  LevelPoint finish;
  /// True for levels laid out along roads by the level tool, which are held to the authoring
  /// rules as well (all but level 1, whose sketch lists its hand-placed points).
  bool authored;
};

/// The summary of `level` (1 to 10), built from its definition and the fixed slot facts.
LevelSummary levelSummary(int level);

/// Slots from..to ascending, leaving out `missing`.
std::vector<int> slotRange(int from, int to, const std::vector<int>& missing = {});

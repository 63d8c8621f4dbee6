// Road sketches: the polylines from which the level tool lays out a level's guide points, and
// drawn roads laid out the same way.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "LevelDef.h"
#include "LevelSummary.h"

/// One road: the main road from slot 1 to the goal, or a branch whose first point lies on an
/// earlier road.
struct SketchRoad {
  bool main = false;
  std::vector<LevelPoint> knots;
  /// Line of the sketch where the road begins, for error messages.
  int line = 0;
};

/// A parsed sketch file: roads to lay guide points out along, or guide points listed as they
/// stand (a level placed by hand).
struct Sketch {
  int level = 0;
  std::vector<SketchRoad> roads;
  std::vector<GuidePoint> listedPoints;
};

/// Reads a sketch; throws std::runtime_error naming `source` and the line on malformed input.
Sketch parseSketch(std::istream& in, const std::string& source);

/// A sketch's listed points as they are; otherwise samples the roads into exactly the level's count
/// of guide points, turns each the way the child walks, numbers them to the summary (slot 1 and the
/// goal fixed, the rest shuffled by a seeded generator) and adds the parked slots. Sorted by slot.
/// Throws std::runtime_error when the sketch does not fit the summary.
std::vector<GuidePoint> layOutLevel(const Sketch& sketch, const LevelSummary& summary);

/// Guide points laid along drawn roads, and the slot whose footprint completes them.
struct DrawnLayout {
  std::vector<GuidePoint> points;
  int goalSlot = 0;
};

/// Samples `roads` (the main road first, each branch starting on an earlier road) at the level
/// tool's spacing into as many guide points as the spacing asks for, turns each the way the child
/// walks, puts slot 1 at the main road's start and the highest slot on `goal` (a knot of a road),
/// and numbers the rest as `layOutLevel` does, shuffled by `seed`. Sorted by slot. Throws
/// std::runtime_error when the roads cannot be laid out.
DrawnLayout layOutDrawnRoads(std::vector<SketchRoad> roads, LevelPoint goal, float reach,
                             std::uint64_t seed);

// Road sketches: the polylines from which the level tool lays out a level's guide points.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "LevelSummary.h"
#include "LevelTables.h"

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

/// The C++ source of the guide-point tables; `levels[i]` holds level i + 1.
std::string guidePointSource(const std::vector<std::vector<GuidePoint>>& levels);

/// An SVG picture of a laid-out level (roads, slot numbers, markers) for authors to look at.
std::string levelPreviewSvg(const LevelSummary& summary, const std::vector<GuidePoint>& points);

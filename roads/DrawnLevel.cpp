#include "DrawnLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "LevelCheck.h"
#include "LevelSummary.h"
#include "RoadJoins.h"
#include "Sketch.h"
#include "StrokeTracer.h"

namespace {

// A join or a Finish this close to a knot along its segment lands on the knot, so no guide point
// is laid closer than this to another.
constexpr float kKnotSnap = StrokeTracer::kMinKnotSpacing / 2;
// The Start marker hangs this far behind slot 1, the Finish marker this far ahead of the goal,
// as on the built levels (the checker wants 30 to 52 and 19 to 30).
constexpr float kStartBehind = 40.0f;
constexpr float kFinishAhead = 24.0f;
constexpr float kBoardWidth = 1024.0f;
constexpr float kBoardHeight = 768.0f;

float distance(LevelPoint a, LevelPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The built level on `ground`: its reach and footprints are a drawn road's on that ground.
const LevelDef& builtLevelOn(RoadGround ground) {
  const char* picture = kRoadGroundPictures.at(static_cast<std::size_t>(ground));
  for (const LevelDef& def : allLevels()) {
    if (std::strcmp(def.ground, picture) == 0) return def;
  }
  throw std::logic_error(std::string("no level lies on ") + picture);
}

// The way a footprint turned `angle` walks: 0 down, 90 left, 180 up, 270 right.
LevelPoint walkingWay(int angle) {
  switch (angle) {
    case 90:
      return {-1, 0};
    case 180:
      return {0, 1};
    case 270:
      return {1, 0};
    default:
      return {0, -1};
  }
}

LevelMarker marker(const GuidePoint& at, float ahead) {
  const LevelPoint way = walkingWay(at.angle);
  const LevelPoint anchor{std::clamp(at.x + way.x * ahead, 0.0f, kBoardWidth),
                          std::clamp(at.y + way.y * ahead, 0.0f, kBoardHeight)};
  return {RoadRecord::onGrid(anchor), at.angle};
}

// Puts `join` onto its stroke as a knot (the nearer knot when one is close) and returns it.
LevelPoint knotAt(DrawnRoad& road, const RoadJoin& join) {
  RoadStroke& stroke = road.strokes[join.stroke];
  const std::size_t k = join.segment;
  if (k + 1 >= stroke.size() || distance(join.at, stroke[k]) < kKnotSnap) return stroke[k];
  if (distance(join.at, stroke[k + 1]) < kKnotSnap) return stroke[k + 1];
  stroke.insert(stroke.begin() + static_cast<long>(k) + 1, join.at);
  return join.at;
}

// Each later stroke starts exactly on the road: on a knot, or on a new knot of the road it
// joins; its own knots too close to that start go.
void joinStrokes(DrawnRoad& road) {
  for (std::size_t s = 1; s < road.strokes.size(); ++s) {
    const RoadJoin join = RoadJoins::nearest(road, s, road.strokes[s].front());
    const LevelPoint start = knotAt(road, join);
    RoadStroke& stroke = road.strokes[s];
    stroke.front() = start;
    while (stroke.size() > 2 && distance(start, stroke[1]) < StrokeTracer::kMinKnotSpacing) {
      stroke.erase(stroke.begin() + 1);
    }
  }
}

LevelPoint goalOf(DrawnRoad& road) {
  if (road.finish) {
    const LevelPoint goal =
        knotAt(road, RoadJoins::nearest(road, road.strokes.size(), *road.finish));
    road.finish = goal;
    return goal;
  }
  return road.strokes[RoadJoins(road).farthestStroke()].back();
}

std::uint64_t seedOf(const DrawnRoad& road) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  auto mix = [&hash](long value) {
    for (int shift = 0; shift < 32; shift += 8) {
      hash = (hash ^ (static_cast<std::uint64_t>(value >> shift) & 0xFF)) * 1099511628211ull;
    }
  };
  mix(static_cast<long>(road.ground));
  for (const RoadStroke& stroke : road.strokes) {
    for (LevelPoint p : stroke) {
      mix(std::lround(p.x * RoadRecord::kGrid));
      mix(std::lround(p.y * RoadRecord::kGrid));
    }
  }
  return hash;
}

LevelSummary summaryOf(const RoadRecord& record, float reach) {
  const auto& points = record.guidePoints;
  const auto count = static_cast<int>(points.size());
  return {0,     slotRange(1, count),   points.front(),         points.back(), {},
          reach, record.start.position, record.finish.position, false};
}

// The checker's faults, placed on the parts of the road nearest the points involved.
std::vector<RoadFault> checkerFaults(const RoadRecord& record, float reach) {
  std::vector<RoadFault> faults;
  const LevelCheckResult result = checkLevel(summaryOf(record, reach), record.guidePoints);
  for (const LevelFault& fault : result.faults) {
    RoadFault placed{RoadFault::Kind::Unplayable, {}};
    for (int slot : fault.slots) {
      if (slot < 1 || slot > static_cast<int>(record.guidePoints.size())) continue;
      const GuidePoint& g = record.guidePoints[static_cast<std::size_t>(slot - 1)];
      const RoadJoin on = RoadJoins::nearest(record.road, record.road.strokes.size(), {g.x, g.y});
      const std::size_t last = record.road.strokes[on.stroke].size() - 1;
      placed.places.push_back({on.stroke, on.segment, std::min(on.segment + 1, last)});
    }
    faults.push_back(placed);
  }
  return faults;
}

RoadFault wholeRoad(RoadFault::Kind kind, const DrawnRoad& road) {
  RoadFault fault{kind, {}};
  for (std::size_t s = 0; s < road.strokes.size(); ++s) {
    fault.places.push_back({s, 0, road.strokes[s].size() - 1});
  }
  return fault;
}

}  // namespace

DrawnLevel::DrawnLevel(RoadRecord record) : record_(std::move(record)) {
  paths_ = art::roadOfPoints(record_.guidePoints, stepReach());
  const LevelMarker markers[] = {record_.start, record_.finish};
  decorations_ = art::placeDecorations(theme(), paths_, markers, seedOf(record_.road));
}

DrawnLevelBuild DrawnLevel::build(const DrawnRoad& drawn) {
  std::vector<RoadFault> faults = checkDrawnRoad(drawn);
  if (!faults.empty()) return {std::nullopt, std::move(faults)};
  RoadRecord record;
  record.road = drawn;
  joinStrokes(record.road);
  const LevelPoint goal = goalOf(record.road);
  const float reach = builtLevelOn(drawn.ground).stepReach;
  std::vector<SketchRoad> roads;
  for (std::size_t s = 0; s < record.road.strokes.size(); ++s) {
    roads.push_back({s == 0, record.road.strokes[s], static_cast<int>(s) + 1});
  }
  DrawnLayout layout;
  try {
    layout = layOutDrawnRoads(roads, goal, reach, seedOf(record.road));
  } catch (const std::runtime_error&) {
    return {std::nullopt, {wholeRoad(RoadFault::Kind::Unplayable, record.road)}};
  }
  if (layout.points.size() > RoadRecord::kMaxGuidePoints) {
    return {std::nullopt, {wholeRoad(RoadFault::Kind::TooLong, record.road)}};
  }
  for (GuidePoint& g : layout.points) {
    const LevelPoint at = RoadRecord::onGrid({g.x, g.y});
    g.x = at.x;
    g.y = at.y;
  }
  record.guidePoints = std::move(layout.points);
  record.start = marker(record.guidePoints.front(), -kStartBehind);
  record.finish = marker(record.guidePoints.back(), kFinishAhead);
  faults = checkerFaults(record, reach);
  if (!faults.empty()) return {std::nullopt, std::move(faults)};
  if (!record.encode()) return {std::nullopt, {wholeRoad(RoadFault::Kind::TooLong, record.road)}};
  return {DrawnLevel(std::move(record)), {}};
}

DrawnLevelOpen DrawnLevel::open(const RoadRecord& record) {
  if (record.guidePoints.size() < 2) return {std::nullopt, "fewer than two guide points"};
  const float reach = builtLevelOn(record.road.ground).stepReach;
  const LevelCheckResult result = checkLevel(summaryOf(record, reach), record.guidePoints);
  if (!result.faults.empty()) {
    return {std::nullopt, "a drawn road: " + describeFault(0, result.faults.front()).substr(9)};
  }
  return {DrawnLevel(record), {}};
}

float DrawnLevel::stepReach() const {
  return builtLevelOn(record_.road.ground).stepReach;
}

const char* DrawnLevel::groundPicture() const {
  return builtLevelOn(record_.road.ground).ground;
}

FootprintColour DrawnLevel::footprints() const {
  return builtLevelOn(record_.road.ground).footprints;
}

const art::Theme& DrawnLevel::theme() const {
  for (const art::Theme& theme : art::allThemes()) {
    if (std::strcmp(theme.backgroundName, groundPicture()) == 0) return theme;
  }
  throw std::logic_error(std::string("no theme for ") + groundPicture());
}

LevelDef DrawnLevel::definition(int number) const {
  return {number,         record_.guidePoints, goalSlot(),      record_.start,
          record_.finish, stepReach(),         groundPicture(), footprints()};
}

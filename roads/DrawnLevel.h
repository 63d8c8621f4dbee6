// A drawn road built into a level the game plays like the built ones: guide points laid along it
// with the level tool's spacing, Start and Finish markers, the ground's reach and footprints, and
// decorations placed around it as the art places them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Decorations.h"
#include "DrawnRoad.h"
#include "LevelDef.h"
#include "LevelGeometry.h"
#include "RoadCheck.h"
#include "RoadRecord.h"
#include "Theme.h"

struct DrawnLevelBuild;
struct DrawnLevelOpen;

class DrawnLevel {
 public:
  /// Checks `road` and builds its level: later strokes joined onto the road where they start,
  /// guide points laid along it, slot 1 at the first stroke's start, the goal at `road.finish`
  /// (moved onto the road) or at the end of the longest branch, and the full checker run on the
  /// guide points. Deterministic: the same road gives the same level.
  static DrawnLevelBuild build(const DrawnRoad& road);
  /// The level of a kept record, its guide points as kept; refused (with the reason) when the
  /// record's level breaks a rule.
  static DrawnLevelOpen open(const RoadRecord& record);

  /// The road as built (later strokes start exactly on the road).
  const DrawnRoad& road() const { return record_.road; }
  /// The guide points, sorted by slot; the goal is the highest slot.
  const std::vector<GuidePoint>& guidePoints() const { return record_.guidePoints; }
  int goalSlot() const { return static_cast<int>(record_.guidePoints.size()); }
  const LevelMarker& start() const { return record_.start; }
  const LevelMarker& finish() const { return record_.finish; }
  /// The ground's step reach, in design units.
  float stepReach() const;
  /// The ground picture and footprint colour of the built levels on the same ground.
  const char* groundPicture() const;
  FootprintColour footprints() const;
  /// The ground's colours and motifs.
  const art::Theme& theme() const;
  /// Where road is drawn: every two guide points closer than the reach.
  const art::Road& paths() const { return paths_; }
  /// The decorations around the road, from a seed taken from the road itself.
  const std::vector<art::Decoration>& decorations() const { return decorations_; }
  /// What is kept of the level.
  const RoadRecord& record() const { return record_; }

  /// The level as the game's screens take one, numbered `number`; it views this object's guide
  /// points, so it lasts as long as this object and is not moved.
  LevelDef definition(int number) const;

 private:
  explicit DrawnLevel(RoadRecord record);

  RoadRecord record_;
  art::Road paths_;
  std::vector<art::Decoration> decorations_;
};

/// What building a drawn road gave: the level, or the faults that keep it from being one.
struct DrawnLevelBuild {
  std::optional<DrawnLevel> level;
  std::vector<RoadFault> faults;
};

/// What opening a kept record gave: the level, or why the record was refused.
struct DrawnLevelOpen {
  std::optional<DrawnLevel> level;
  std::string error;
};

// The footprint trail of one level as plain data: the guide points a footprint can stand on, the
// footprints laid so far, and the rules by which finger points lay and take back footprints.
#pragma once

#include <array>
#include <span>
#include <vector>

#include "LevelDef.h"
#include "engine/Geometry.h"

/// Something the trail did in answer to a finger point.
struct TrailEvent {
  enum class Kind { Laid, TookBack, ReachedGoal };
  Kind kind;
  /// Laid, ReachedGoal: the trail slot the footprint went into. TookBack: the first trail slot
  /// taken back; the trail now ends just before it.
  int step = 0;
  /// Laid, ReachedGoal: the guide slot the footprint stands on.
  int guide = 0;
  /// Laid: false when the newest footprint was taken back and is laid again in the same slot;
  /// true for a footprint new to the child (an effect, maybe a sound).
  bool fresh = false;
  friend bool operator==(const TrailEvent&, const TrailEvent&) = default;
};

/// A level's guide points and the trail laid on them. The trail starts with a see-through
/// footprint on guide slot 1 (trail slot 1, never taken back) and grows from its newest footprint
/// to free guide points under the finger; laying the goal slot completes it. Positions are
/// design units in the board's own space.
class Trail {
 public:
  /// Guide slots 1 to kGuideSlots can take part; a table's other slots are left out.
  static constexpr int kGuideSlots = 190;
  /// A guide point or footprint's box is the footprint picture at this scale, turned.
  static constexpr float kFootprintScale = 1.2f;
  /// The footprint picture's size as the game ships it, in design units.
  static constexpr engine::Size kFootprintPicture{40, 40};
  /// A road way to a point the finger skipped to may be at most this many times as long as the
  /// straight line to it.
  static constexpr float kMostDetour = 2.0f;

  /// A trail over `points`: stepping onto `goalGuide` completes it; a step must be shorter than
  /// `reach`; boxes are `picture` scaled by kFootprintScale and turned like their point.
  Trail(std::span<const GuidePoint> points, int goalGuide, float reach,
        engine::Size picture = kFootprintPicture);

  /// The finger comes down at `point`: takes back the first laid footprint under it and all
  /// laid after it.
  std::vector<TrailEvent> touchDown(engine::Vec2 point);
  /// The finger moved from its last point to `point`: the rules run along the straight way, and
  /// where that way skips over road, the road way between is laid.
  std::vector<TrailEvent> moveTo(engine::Vec2 point);
  /// The finger lifts at `point`.
  void lift(engine::Vec2 point);

  /// True when no laid footprint stands closer than kOccupancyRadius to `point`.
  bool isFree(engine::Vec2 point) const;
  /// True once the goal slot is laid; the trail then ignores the finger.
  bool reachedGoal() const { return reachedGoal_; }
  /// Trail slot of the newest footprint (1 on a fresh trail; the goal's slot once reached).
  int newestStep() const { return static_cast<int>(laid_.size()) - 1; }
  /// Guide slot of the newest footprint.
  int newestGuide() const { return laid_.back(); }
  /// Guide slot under trail slot `step` (1 to newestStep()).
  int guideOfStep(int step) const { return laid_.at(step); }
  /// True when `slot` is a guide point of this trail.
  bool hasGuide(int slot) const;
  /// Where guide `slot` stands and how it is turned (degrees clockwise).
  engine::Vec2 guidePosition(int slot) const { return guides_.at(slot).position; }
  int guideAngle(int slot) const { return guides_.at(slot).angle; }
  /// The box of guide `slot` (and of a footprint laid on it), edges included.
  engine::Rect guideBox(int slot) const { return guides_.at(slot).box; }
  /// The goal's guide slot, and the step reach in design units.
  int goalGuide() const { return goalGuide_; }
  float reach() const { return reach_; }
  /// The finger's latest point.
  engine::Vec2 fingerPoint() const { return finger_; }
  /// Up to `count` guide slots of the shortest road way over free points from the newest
  /// footprint towards the goal, nearest first; empty when the goal is laid or cannot be
  /// reached without going back (up a dead end).
  std::vector<int> wayAhead(int count) const;

 private:
  struct Guide {
    bool listed = false;
    engine::Vec2 position;
    int angle = 0;
    engine::Rect box;
  };
  void linkNeighbours();
  void traceAt(engine::Vec2 point, std::vector<TrailEvent>& events);
  void takeBackFrom(int step, std::vector<TrailEvent>& events);
  void takeBackUnder(engine::Vec2 point, std::vector<TrailEvent>& events);
  void lay(int guide, std::vector<TrailEvent>& events);
  /// The lowest free guide slot whose box holds `point` within reach of the newest, or 0.
  int nextGuideAt(engine::Vec2 point) const;
  std::vector<int> freeGuidesAt(engine::Vec2 point) const;
  /// Shortest road ways from the newest footprint: length and the guide before, per guide.
  struct RoadWays {
    std::array<float, kGuideSlots + 1> length;
    std::array<int, kGuideSlots + 1> from{};
  };
  /// The ways over free guides, each step shorter than the reach, out to every one of `targets`
  /// or to the length `most`.
  RoadWays roadWays(const std::vector<int>& targets, float most) const;
  /// The way to `target` without the newest footprint; empty when `ways` has none.
  std::vector<int> wayTo(const RoadWays& ways, int target) const;
  /// Lays the road way to the free guide under `point` that the rules could not step to; false
  /// when no way is short enough.
  bool followRoadTo(engine::Vec2 point, std::vector<TrailEvent>& events);
  /// Takes back a newest footprint that a free guide under `point` bypasses.
  void takeBackSideStep(engine::Vec2 point, std::vector<TrailEvent>& events);

  std::array<Guide, kGuideSlots + 1> guides_{};
  // The guides closer than the reach to each guide.
  std::array<std::vector<int>, kGuideSlots + 1> neighbours_;
  int goalGuide_;
  float reach_;
  float sampleStep_;
  // Guide slot of each laid footprint; index 0 unused, index 1 the first footprint.
  std::vector<int> laid_;
  int lastFreshStep_ = 0;
  bool reachedGoal_ = false;
  engine::Vec2 finger_;
};

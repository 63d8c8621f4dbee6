// Roads that came from outside the game (a .footprints file given to the launcher, a link the
// page opened with), checked and decoded, waiting for a grown-up to see them in the grown-ups'
// corner behind the gate and keep or drop each. Nothing here reaches a child's level select.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "DrawnRoad.h"

namespace sharing {

class RoadInbox {
 public:
  /// The inbox the launchers fill before the game starts and the grown-ups' corner empties.
  static RoadInbox& shared();

  /// Adds `roads` after those waiting already.
  void add(std::vector<DrawnRoad> roads);
  /// Every waiting road, in the order they came; the inbox is empty afterwards.
  std::vector<DrawnRoad> take();
  /// The road that has waited longest, taken out; none when none waits.
  std::optional<DrawnRoad> takeNext();
  /// Whether roads were added since the last time this was asked.
  bool takeArrived() { return std::exchange(arrived_, false); }
  bool empty() const { return roads_.empty(); }
  std::size_t size() const { return roads_.size(); }
  /// Notes that a road from outside was refused (a broken link or file), for the corner to
  /// show once.
  void noteRefused() { refused_ = true; }
  /// Whether a refusal was noted since the last time this was asked.
  bool takeRefused() { return std::exchange(refused_, false); }

 private:
  std::vector<DrawnRoad> roads_;
  bool refused_ = false;
  bool arrived_ = false;
};

}  // namespace sharing

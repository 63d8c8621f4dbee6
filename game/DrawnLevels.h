// The roads of the grown-ups' corner: the one on the canvas, the level it was tried as, and the
// roads kept on this device with their levels, which the level select lists after the ten.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DrawnLevel.h"
#include "DrawnRoad.h"
#include "LevelDef.h"
#include "RoadShelf.h"
#include "engine/Storage.h"

/// The level number of the road on the canvas while it is tried; no built or kept level has it.
inline constexpr int kTriedRoadLevel = 99;

class DrawnLevels {
 public:
  /// The roads of this process.
  static DrawnLevels& shared();

  /// Forgets everything, then reads the roads kept in `folder` (a path ending in a separator) of
  /// `storage`, which must outlive this; a record that cannot be opened is set aside by the shelf
  /// or skipped here, each with one log line.
  void open(engine::Storage& storage, std::string folder);
  /// Forgets everything and keeps nothing more (a process that starts again).
  void close();

  /// The kept roads' levels, by place on the shelf; they play as levels kLevelCount + 1 on.
  std::size_t keptCount() const { return kept_.size(); }
  const DrawnLevel& keptLevel(std::size_t index) const { return *kept_.at(index).level; }
  /// The level number of kept road `index`.
  static int keptLevelNumber(std::size_t index) {
    return kLevelCount + 1 + static_cast<int>(index);
  }
  bool isFull() const { return shelf_.isFull(); }
  /// Removes kept road `index` from the shelf; false (with a log line) when it cannot.
  bool removeKept(std::size_t index);

  /// The level numbered `number`: a built one, a kept one or the tried road; none otherwise.
  std::optional<LevelDef> levelToPlay(int number) const;
  /// The drawn level numbered `number` (kept or tried), or null for a built one.
  const DrawnLevel* drawnLevel(int number) const;

  /// The road on the canvas. Change it only through the methods below, so a change is noticed.
  const DrawnRoad& draft() const { return draft_; }
  /// Puts `road` on the canvas in place of what was there; it must be played again before it
  /// can be kept.
  void setDraft(DrawnRoad road);
  /// Builds the canvas's road into the tried level; its faults when it cannot be one.
  std::vector<RoadFault> tryDraft();
  /// The tried level was played from Start to Finish: the canvas's road can now be kept.
  void triedToTheFinish();
  /// True when the road on the canvas was played to the Finish since it last changed.
  bool isDraftKeepable() const { return draftPlayed_; }
  /// Keeps the canvas's road on the shelf and clears the canvas; the kept road's index, or none
  /// (with a log line) when it was not played, the shelf is full or it cannot be written.
  std::optional<std::size_t> keepDraft();

 private:
  struct Kept {
    int place;
    std::unique_ptr<DrawnLevel> level;
  };
  void openKept();

  RoadShelf shelf_;
  std::vector<Kept> kept_;
  DrawnRoad draft_;
  std::unique_ptr<DrawnLevel> tried_;
  bool draftPlayed_ = false;
};

#include "DrawnLevels.h"

#include <utility>

#include "engine/Log.h"

DrawnLevels& DrawnLevels::shared() {
  static DrawnLevels levels;
  return levels;
}

void DrawnLevels::open(engine::Storage& storage, std::string folder) {
  close();
  shelf_.open(storage, std::move(folder));
  openKept();
}

void DrawnLevels::close() {
  shelf_ = RoadShelf{};
  kept_.clear();
  draft_ = DrawnRoad{};
  tried_.reset();
  draftPlayed_ = false;
}

void DrawnLevels::openKept() {
  kept_.clear();
  for (const KeptRoad& road : shelf_.roads()) {
    DrawnLevelOpen opened = DrawnLevel::open(road.record);
    if (!opened.level) {
      // The record reads but its level breaks a rule: it stays on the shelf, unplayed.
      engine::log("roads: the road kept in place %d is not offered (%s)", road.place,
                  opened.error.c_str());
      continue;
    }
    kept_.push_back({road.place, std::make_unique<DrawnLevel>(std::move(*opened.level))});
  }
}

bool DrawnLevels::removeKept(std::size_t index) {
  if (index >= kept_.size() || !shelf_.remove(kept_[index].place)) return false;
  kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

std::optional<LevelDef> DrawnLevels::levelToPlay(int number) const {
  if (const LevelDef* built = levelDef(number)) return *built;
  if (const DrawnLevel* drawn = drawnLevel(number)) return drawn->definition(number);
  return std::nullopt;
}

const DrawnLevel* DrawnLevels::drawnLevel(int number) const {
  if (number == kTriedRoadLevel) return tried_.get();
  const int index = number - keptLevelNumber(0);
  if (index < 0 || index >= static_cast<int>(kept_.size())) return nullptr;
  return kept_[static_cast<std::size_t>(index)].level.get();
}

void DrawnLevels::setDraft(DrawnRoad road) {
  draft_ = std::move(road);
  tried_.reset();
  draftPlayed_ = false;
}

std::vector<RoadFault> DrawnLevels::tryDraft() {
  DrawnLevelBuild built = DrawnLevel::build(draft_);
  draftPlayed_ = false;
  tried_.reset();
  if (built.level) tried_ = std::make_unique<DrawnLevel>(std::move(*built.level));
  return built.faults;
}

void DrawnLevels::triedToTheFinish() {
  if (tried_) draftPlayed_ = true;
}

std::optional<std::size_t> DrawnLevels::keepDraft() {
  if (!draftPlayed_ || !tried_) {
    engine::log("roads: a road nobody played to the Finish is not kept");
    return std::nullopt;
  }
  const std::optional<int> place = shelf_.keep(tried_->record());
  if (!place) return std::nullopt;
  engine::log("roads: kept in place %d", *place);
  openKept();
  DrawnRoad cleared;
  cleared.ground = draft_.ground;
  setDraft(std::move(cleared));
  for (std::size_t i = 0; i < kept_.size(); ++i) {
    if (kept_[i].place == *place) return i;
  }
  return std::nullopt;
}

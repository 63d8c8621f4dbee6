#include "RoadShelf.h"

#include <algorithm>

#include "engine/Log.h"

void RoadShelf::open(engine::Storage& storage, std::string folder) {
  storage_ = &storage;
  folder_ = std::move(folder);
  roads_.clear();
  for (int place = 1; place <= static_cast<int>(kMaxKeptRoads); ++place) {
    const std::string path = pathOf(place);
    const engine::StoredFile file = storage.readFile(path, RoadRecord::kMaxBytes + 1);
    if (file.status == engine::StoredFile::Status::Missing) continue;
    RoadRecordRead read{std::nullopt, file.error};
    if (file.status == engine::StoredFile::Status::Read) read = decodeRoadRecord(file.bytes);
    if (read.record) {
      roads_.push_back({place, std::move(*read.record)});
      continue;
    }
    std::string error;
    const bool moved = storage.setAside(path, error).has_value();
    engine::log("roads: %s set aside (%s)%s%s", path.c_str(), read.error.c_str(),
                moved ? "" : ", cannot move it: ", error.c_str());
  }
}

std::optional<int> RoadShelf::keep(const RoadRecord& record) {
  if (!storage_ || isFull()) {
    engine::log("roads: no free place to keep a road");
    return std::nullopt;
  }
  const auto bytes = record.encode();
  if (!bytes) {
    engine::log("roads: a road beyond a record's limits is not kept");
    return std::nullopt;
  }
  int place = 1;
  for (const KeptRoad& kept : roads_) {
    if (kept.place != place) break;
    ++place;
  }
  if (!write(place, *bytes)) return std::nullopt;
  roads_.push_back({place, record});
  std::sort(roads_.begin(), roads_.end(),
            [](const KeptRoad& a, const KeptRoad& b) { return a.place < b.place; });
  return place;
}

bool RoadShelf::remove(int place) {
  const auto kept = std::find_if(roads_.begin(), roads_.end(),
                                 [place](const KeptRoad& road) { return road.place == place; });
  if (!storage_ || kept == roads_.end()) {
    engine::log("roads: no road kept in place %d", place);
    return false;
  }
  std::string error;
  if (!storage_->removeFile(pathOf(place), error)) {
    engine::log("roads: cannot remove %s: %s", pathOf(place).c_str(), error.c_str());
    return false;
  }
  storage_->makeDurable();
  roads_.erase(kept);
  return true;
}

std::string RoadShelf::pathOf(int place) const {
  return folder_ + "road" + std::to_string(place) + ".bin";
}

bool RoadShelf::write(int place, const std::vector<std::uint8_t>& bytes) {
  std::string error;
  if (!storage_->makeFolder(folder_, error) ||
      !storage_->replaceFile(pathOf(place), bytes, error)) {
    engine::log("roads: cannot write %s: %s", pathOf(place).c_str(), error.c_str());
    return false;
  }
  storage_->makeDurable();
  return true;
}

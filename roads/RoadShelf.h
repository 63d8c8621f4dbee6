// The drawn roads kept on this device: one record file each in a folder of the writable
// directory, beside the store, written at once and made durable; a damaged one is set aside.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "RoadRecord.h"
#include "engine/Storage.h"

/// A kept road and the place (1 to kMaxKeptRoads) it is kept in.
struct KeptRoad {
  int place;
  RoadRecord record;
};

class RoadShelf {
 public:
  /// The shelf's folder name in the writable directory.
  static constexpr const char* kFolderName = "roads";

  /// Binds the shelf to `folder` (a path ending in a separator) in `storage`, which must outlive
  /// it, and reads what is kept there; a record that cannot be read is set aside with one log
  /// line and its place is free.
  void open(engine::Storage& storage, std::string folder);
  /// The kept roads, by place.
  const std::vector<KeptRoad>& roads() const { return roads_; }
  bool isFull() const { return roads_.size() >= kMaxKeptRoads; }
  /// Keeps `record` in the lowest free place and returns it; none (with a log line) when the
  /// shelf is full, the record breaks a limit or the file cannot be written.
  std::optional<int> keep(const RoadRecord& record);
  /// Removes the road kept in `place`; false (with a log line) when none is or it cannot be.
  bool remove(int place);

 private:
  std::string pathOf(int place) const;
  bool write(int place, const std::vector<std::uint8_t>& bytes);

  engine::Storage* storage_ = nullptr;
  std::string folder_;
  std::vector<KeptRoad> roads_;
};

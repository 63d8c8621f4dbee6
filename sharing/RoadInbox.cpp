#include "RoadInbox.h"

#include <iterator>
#include <utility>

namespace sharing {

RoadInbox& RoadInbox::shared() {
  static RoadInbox inbox;
  return inbox;
}

void RoadInbox::add(std::vector<DrawnRoad> roads) {
  if (!roads.empty()) arrived_ = true;
  roads_.insert(roads_.end(), std::make_move_iterator(roads.begin()),
                std::make_move_iterator(roads.end()));
}

std::vector<DrawnRoad> RoadInbox::take() {
  return std::exchange(roads_, {});
}

std::optional<DrawnRoad> RoadInbox::takeNext() {
  if (roads_.empty()) return std::nullopt;
  DrawnRoad next = std::move(roads_.front());
  roads_.erase(roads_.begin());
  return next;
}

}  // namespace sharing

#include "RoadInbox.h"

#include <iterator>
#include <utility>

namespace sharing {

RoadInbox& RoadInbox::shared() {
  static RoadInbox inbox;
  return inbox;
}

void RoadInbox::add(std::vector<DrawnRoad> roads) {
  roads_.insert(roads_.end(), std::make_move_iterator(roads.begin()),
                std::make_move_iterator(roads.end()));
}

std::vector<DrawnRoad> RoadInbox::take() {
  return std::exchange(roads_, {});
}

}  // namespace sharing

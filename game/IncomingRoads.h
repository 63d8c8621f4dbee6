// Roads from outside reaching the grown-ups' corner: a node of the corner that looks at the road
// inbox while the corner is open. A road that came is offered to the corner (a new arrival at
// once, in place of the canvas's road, since a grown-up just opened it; the rest of a file one
// by one as each is kept or dropped); a refused one shows its picture over the corner.
#pragma once

#include <functional>
#include <memory>

#include "DrawnRoad.h"
#include "engine/Node.h"

class IncomingRoads : public engine::Node {
 public:
  using Offer = std::function<void(const DrawnRoad&)>;
  /// Seconds between looks at the inbox.
  static constexpr float kLookSeconds = 0.2f;

  /// A node that offers waiting roads through `offer` and shows refusals over its parent, the
  /// corner; it looks every kLookSeconds.
  static std::shared_ptr<IncomingRoads> create(Offer offer);

  /// Looks at the inbox now: a refusal's picture over the parent, a new arrival offered.
  void look();
  /// Offers the next waiting road, if any: the corner's road was kept or dropped.
  void offerNext();

 private:
  Offer offer_;
};

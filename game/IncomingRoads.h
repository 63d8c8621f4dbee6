// Roads from outside reaching the grown-ups' corner: a node of the corner that looks at the road
// inbox while the corner is open. A road that came is offered to the corner (a new arrival at
// once, in place of the canvas's road, since a grown-up just opened it; the rest of a file one
// by one as each is kept or dropped); a refused one is told to the corner, which shows its picture.
#pragma once

#include <functional>
#include <memory>

#include "DrawnRoad.h"
#include "engine/Node.h"

class IncomingRoads : public engine::Node {
 public:
  using Offer = std::function<void(const DrawnRoad&)>;
  using Refused = std::function<void()>;
  /// Seconds between looks at the inbox.
  static constexpr float kLookSeconds = 0.2f;

  /// A node that offers waiting roads through `offer` and tells refusals through `refused`; it
  /// looks every kLookSeconds.
  static std::shared_ptr<IncomingRoads> create(Offer offer, Refused refused);

  /// Looks at the inbox now: a refusal told, a new arrival offered.
  void look();
  /// Offers the next waiting road, if any: the corner's road was kept or dropped.
  void offerNext();

 private:
  Offer offer_;
  Refused refused_;
};

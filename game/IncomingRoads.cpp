#include "IncomingRoads.h"

#include <optional>
#include <utility>

#include "RoadInbox.h"
#include "RoadRefusedNotice.h"

namespace {

// Over the corner and whatever it lays over itself.
constexpr int kNoticeZ = 50;

}  // namespace

std::shared_ptr<IncomingRoads> IncomingRoads::create(Offer offer) {
  auto incoming = std::make_shared<IncomingRoads>();
  if (!incoming->init()) return nullptr;
  incoming->offer_ = std::move(offer);
  incoming->schedule([raw = incoming.get()](float) { raw->look(); }, kLookSeconds, "look");
  return incoming;
}

void IncomingRoads::look() {
  sharing::RoadInbox& inbox = sharing::RoadInbox::shared();
  if (parent() && inbox.takeRefused()) {
    if (auto notice = RoadRefusedNotice::create()) parent()->addChild(notice, kNoticeZ);
  }
  if (inbox.takeArrived()) offerNext();
}

void IncomingRoads::offerNext() {
  if (std::optional<DrawnRoad> road = sharing::RoadInbox::shared().takeNext()) offer_(*road);
}

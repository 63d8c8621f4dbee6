#include "IncomingRoads.h"

#include <optional>
#include <utility>

#include "RoadInbox.h"

std::shared_ptr<IncomingRoads> IncomingRoads::create(Offer offer, Refused refused) {
  auto incoming = std::make_shared<IncomingRoads>();
  if (!incoming->init()) return nullptr;
  incoming->offer_ = std::move(offer);
  incoming->refused_ = std::move(refused);
  incoming->schedule([raw = incoming.get()](float) { raw->look(); }, kLookSeconds, "look");
  return incoming;
}

void IncomingRoads::look() {
  sharing::RoadInbox& inbox = sharing::RoadInbox::shared();
  if (inbox.takeRefused()) refused_();
  if (inbox.takeArrived()) offerNext();
}

void IncomingRoads::offerNext() {
  if (std::optional<DrawnRoad> road = sharing::RoadInbox::shared().takeNext()) offer_(*road);
}

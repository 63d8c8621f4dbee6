#include "RoadArrival.h"

#include <optional>
#include <utility>

#include "FootprintsFile.h"
#include "RoadCode.h"
#include "RoadLink.h"

namespace sharing {

namespace {

Arrival refuse(RoadInbox& inbox, std::string fault) {
  inbox.noteRefused();
  return {0, std::move(fault)};
}

}  // namespace

Arrival receiveRoadLink(std::string_view text, RoadInbox& inbox) {
  const std::optional<std::string> code = findRoadCode(text);
  if (!code) return refuse(inbox, "the link holds no road code");
  DecodedRoad decoded = decodeRoadCode(*code);
  if (!decoded.road) {
    return refuse(inbox, std::string("the road code ") + describeRoadCodeError(decoded.error));
  }
  inbox.add({std::move(*decoded.road)});
  return {1, {}};
}

Arrival receiveRoadsFile(std::string_view text, RoadInbox& inbox) {
  FootprintsRead read = parseFootprints(text);
  if (read.error != FootprintsError::None) return refuse(inbox, describeFootprintsFault(read));
  const std::size_t count = read.roads.size();
  inbox.add(std::move(read.roads));
  return {count, {}};
}

}  // namespace sharing

#include "RoadSending.h"

#include <optional>

#include "FootprintsFile.h"
#include "HostBridge.h"
#include "RoadCode.h"
#include "RoadLink.h"
#include "engine/Log.h"

std::string RoadSending::linkOf(const DrawnRoad& road) {
  const std::optional<std::string> code = sharing::encodeRoadCode(road);
  if (!code) return {};
  return sharing::roadLink(HostBridge::appAddress(), *code);
}

bool RoadSending::shareLink(const DrawnRoad& road) {
  const std::string link = linkOf(road);
  if (link.empty()) {
    engine::log("Share: no road code holds this road");
    return false;
  }
  HostBridge::shareRoadLink(link);
  return true;
}

bool RoadSending::saveFile(const std::vector<DrawnRoad>& roads) {
  const std::optional<std::string> file = sharing::writeFootprints(roads);
  if (!file) {
    engine::log("Save: no .footprints file holds these %zu roads", roads.size());
    return false;
  }
  HostBridge::saveRoadsFile(*file);
  return true;
}

void RoadSending::chooseFile() {
  HostBridge::chooseRoadsFile();
}

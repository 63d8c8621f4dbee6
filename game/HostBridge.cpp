#include "HostBridge.h"

#include <optional>

#include "FootprintsFile.h"
#include "RoadCode.h"
#include "RoadLink.h"
#include "engine/Log.h"
#include "engine/Stage.h"

namespace {

constexpr const char* kTextSignature = "(Ljava/lang/String;)V";

void callHostActivity(const char* method) {
  engine::Stage::instance().host().callStaticVoid(kHostActivityClass, method, "()V");
}

}  // namespace

void HostBridge::shareRoadLink(const std::string& link) {
  engine::Stage::instance().host().callStaticWithText(kHostActivityClass, "shareRoadLink",
                                                      kTextSignature, link);
}
void HostBridge::saveRoadsFile(const std::string& fileText) {
  engine::Stage::instance().host().callStaticWithText(kHostActivityClass, "saveRoadsFile",
                                                      kTextSignature, fileText);
}
void HostBridge::chooseRoadsFile() {
  callHostActivity("chooseRoadsFile");
}
std::string HostBridge::appAddress() {
  return engine::Stage::instance()
      .host()
      .callStaticString(kHostActivityClass, "appAddress", "()Ljava/lang/String;")
      .value_or(std::string());
}
void HostBridge::showExitDialog() {
  callHostActivity("showExitDialog");
}
void HostBridge::offerShare() {
  callHostActivity("ShowShareDailog");
}
void HostBridge::showMoreApps() {
  callHostActivity("moreApps");
}
void HostBridge::savePictureToAlbum() {
  callHostActivity("SaveImageToAlbum");
}
void HostBridge::showBannerAd() {
  callHostActivity("showBanner");
}
void HostBridge::hideBannerAd() {
  callHostActivity("hideBanner");
}
void HostBridge::showFullScreenAd() {
  callHostActivity("showFullAd");
}
void HostBridge::askForRating() {
  callHostActivity("rateus");
}
void HostBridge::startPlaying() {
  callHostActivity("startPlaying");
}
void HostBridge::stopPlaying() {
  callHostActivity("stopPlaying");
}
void HostBridge::startRecording() {
  callHostActivity("startRecording");
}
void HostBridge::stopRecording() {
  callHostActivity("stopRecording");
}

bool HostBridge::isConnectedToInternet() {
  const std::optional<bool> connected = engine::Stage::instance().host().callStaticBoolean(
      kHostConnectivityClass, "isConnectedToInternet", "()Z");
  if (!connected) return false;
  engine::log("is connected: %d", *connected ? 1 : 0);
  return *connected;
}

std::string HostBridge::linkOfRoad(const DrawnRoad& road) {
  const std::optional<std::string> code = sharing::encodeRoadCode(road);
  if (!code) return {};
  return sharing::roadLink(appAddress(), *code);
}

bool HostBridge::shareRoad(const DrawnRoad& road) {
  const std::string link = linkOfRoad(road);
  if (link.empty()) {
    engine::log("Share: no road code holds this road");
    return false;
  }
  shareRoadLink(link);
  return true;
}

bool HostBridge::saveRoads(const std::vector<DrawnRoad>& roads) {
  const std::optional<std::string> file = sharing::writeFootprints(roads);
  if (!file) {
    engine::log("Save: no .footprints file holds these %zu roads", roads.size());
    return false;
  }
  saveRoadsFile(*file);
  return true;
}

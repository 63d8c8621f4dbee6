#include "HostBridge.h"

#include <optional>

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

#include "HostBridge.h"

#include <optional>

#include "HostClasses.h"
#include "engine/Log.h"
#include "engine/Stage.h"

namespace {

void callHostActivity(const char* method) {
  engine::Stage::instance().host().callStaticVoid(kHostActivityClass, method, "()V");
}

}  // namespace

void HostBridge::ExitPopUp() {
  callHostActivity("showExitDialog");
}
void HostBridge::ShowShareDailog() {
  callHostActivity("ShowShareDailog");
}
void HostBridge::MoreApps() {
  callHostActivity("moreApps");
}
void HostBridge::SaveImageToAlbum() {
  callHostActivity("SaveImageToAlbum");
}
void HostBridge::ShowBannerAd() {
  callHostActivity("showBanner");
}
void HostBridge::HideBannerAd() {
  callHostActivity("hideBanner");
}
void HostBridge::ShowFullAd() {
  callHostActivity("showFullAd");
}
void HostBridge::rateus() {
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

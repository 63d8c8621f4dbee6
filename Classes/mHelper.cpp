/*
 * Carries the game's requests to the host and keeps no state; only the network check brings an
 * answer back, asked through the Stage's host instead of HostBridge.
 */
#include "mHelper.h"

#include <optional>

#include "HostBridge.h"
#include "HostClasses.h"
#include "engine/Log.h"
#include "engine/Stage.h"

void mHelper::MoreApps() {
  HostBridge::MoreApps();
}
void mHelper::shareImage() {
  HostBridge::ShowShareDailog();
}
void mHelper::saveImageToCameraRoll() {
  HostBridge::SaveImageToAlbum();
}
void mHelper::Show_Banner() {
  HostBridge::ShowBannerAd();
}
void mHelper::Hide_Banner() {
  HostBridge::HideBannerAd();
}

bool mHelper::hasInternetConnection() {
  const std::optional<bool> connected = engine::Stage::instance().host().callStaticBoolean(
      kHostConnectivityClass, "isConnectedToInternet", "()Z");
  // An empty optional means the host gave no answer, which counts as offline.
  if (!connected) return false;
  engine::log("is connected: %d", *connected ? 1 : 0);
  return *connected;
}

void mHelper::openParentalGate() {}
void mHelper::preloadFullScreenAd() {}
void mHelper::SetMultiTouch(bool /*enabled*/) {}

#include "HostBridge.h"

#include <jni.h>

#include <string_view>

#include "HostClasses.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "engine/jni/JniEnv.h"

// The exported callback's symbol spells the host activity class out; keep the two together.
static_assert(std::string_view(kHostActivityClass) == "com/footprinttrails/app/TrailsActivity",
              "rename Java_..._BannerAdLoaded below after the host activity class");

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

/// The host's banner callback, on whatever host thread calls it. It touches no game state: the
/// value is read only so that the host's string is released again.
extern "C" JNIEXPORT void JNICALL Java_com_footprinttrails_app_TrailsActivity_BannerAdLoaded(
    JNIEnv* env, jobject /*caller*/, jstring value) {
  engine::log("Banner Ad Loaded");
  [[maybe_unused]] const auto text = engine::jni::readUtf8(env, value);
}

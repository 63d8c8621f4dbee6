// What the host activity calls in the native library: JNI exports named after its class.
#include <jni.h>

#include <string_view>

#include "HostBridge.h"
#include "engine/Log.h"
#include "engine/jni/JniEnv.h"

// The exported callback's symbol spells the host activity class out; keep the two together.
static_assert(std::string_view(kHostActivityClass) == "com/footprinttrails/app/TrailsActivity",
              "rename Java_..._BannerAdLoaded below after the host activity class");

/// The host's banner callback, on whatever host thread calls it. It touches no game state: the
/// value is read only so that the host's string is released again.
extern "C" JNIEXPORT void JNICALL Java_com_footprinttrails_app_TrailsActivity_BannerAdLoaded(
    JNIEnv* env, jobject /*caller*/, jstring value) {
  engine::log("Banner Ad Loaded");
  [[maybe_unused]] const auto text = engine::jni::readUtf8(env, value);
}

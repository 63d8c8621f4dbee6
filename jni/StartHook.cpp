// The native start hook: the Android side loads this library when the app starts, and the VM
// calls JNI_OnLoad on that thread, where the app's class loader can still be seen.
#include <jni.h>
#ifdef __ANDROID__
#include <android/log.h>
#endif

#include "GameApplication.h"
#include "HostBridge.h"
#include "engine/Log.h"
#include "engine/jni/JniHostChannel.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
#ifdef __ANDROID__
  // An app's stderr goes nowhere; its log lines belong in the platform log.
  engine::setLogSink([](const char* line) {
    __android_log_print(ANDROID_LOG_INFO, "FootprintTrails", "%s", line);
  });
#endif
  engine::jni::installJniHost(vm, kHostActivityClass);
  // The one application object lives as long as the process; it is never destroyed.
  [[maybe_unused]] static GameApplication* const application = new GameApplication;
  engine::log("native start: GameApplication created");
  return JNI_VERSION_1_6;
}

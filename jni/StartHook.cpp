// The native start hook: the Android side loads this library when the app starts, and the VM
// calls JNI_OnLoad on that thread, where the app's class loader can still be seen.
#include <jni.h>

#include "GameApplication.h"
#include "HostClasses.h"
#include "engine/Log.h"
#include "engine/jni/JniHostChannel.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  engine::jni::installJniHost(vm, kHostActivityClass);
  // The one application object lives as long as the process; it is never destroyed.
  [[maybe_unused]] static GameApplication* const application = new GameApplication;
  engine::log("native start: GameApplication created");
  return JNI_VERSION_1_6;
}

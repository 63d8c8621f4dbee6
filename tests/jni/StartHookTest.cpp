// The native library as the app loads it: System.load from the host activity runs the start
// hook, and the host calls the banner callback from Java.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "GameApplication.h"
#include "GameSounds.h"
#include "Globals.h"
#include "HostBridge.h"
#include "JavaTestVm.h"
#include "engine/Application.h"
#include "engine/Stage.h"
#include "engine/jni/JniEnv.h"

namespace {

using engine::jni::LocalRef;
using Lines = std::vector<std::string>;

Lines traced;

jobject fullHost() {
  static jobject const loader = jnitest::directoryLoader(FT_JAVA_HOST_FULL);
  return loader;
}

void callHostStatic(const char* method, const char* signature, jobject argument) {
  JNIEnv* env = jnitest::env();
  LocalRef<jclass> host(env,
                        jnitest::loadClass(fullHost(), "com.footprinttrails.app.TrailsActivity"));
  const jmethodID id = env->GetStaticMethodID(host.get(), method, signature);
  ASSERT_NE(id, nullptr) << method;
  env->CallStaticVoidMethod(host.get(), id, argument);
}

// The lines the start hook wrote, from the one load of the library in this process.
const Lines& startLines() {
  static const Lines lines = [] {
    engine::Stage::instance().trace().setSink(
        [](const std::string& line) { traced.push_back(jnitest::withoutTime(line)); });
    JNIEnv* env = jnitest::env();
    LocalRef<jstring> path(env, env->NewStringUTF(FT_JNI_LIBRARY));
    callHostStatic("loadNativeLibrary", "(Ljava/lang/String;)V", path.get());
    jnitest::expectNoPendingException();
    return traced;
  }();
  return lines;
}

class StartHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startLines();
    traced.clear();
    jnitest::takeCalls(fullHost());
  }
};

TEST_F(StartHookTest, CreatesTheOneApplicationAndInstallsTheHost) {
  EXPECT_EQ(std::count(startLines().begin(), startLines().end(),
                       "log native start: GameApplication created"),
            1);
  EXPECT_NE(dynamic_cast<GameApplication*>(engine::Application::instance()), nullptr);
  // Launching is the platform's next step, not the hook's.
  EXPECT_EQ(engine::Stage::instance().runningScene(), nullptr);

  // The host channel found the app's loader in the hook, so a thread of its own reaches the
  // host activity too.
  std::thread([] { HostBridge::showExitDialog(); }).join();
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "showExitDialog");
}

TEST_F(StartHookTest, BannerCallbackLogsOnceAndChangesNothingElse) {
  const auto globals = [] {
    return std::make_tuple(currentLevel, isNarrowScreen, narrowScreenOffset, effectsMuted,
                           musicMuted, earnedStars);
  };
  const auto before = globals();
  JNIEnv* env = jnitest::env();
  for (const char* value : {"true", "false", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(value ? value : "null");
    LocalRef<jstring> text(env, value ? env->NewStringUTF(value) : nullptr);
    traced.clear();
    callHostStatic("announceBanner", "(Ljava/lang/String;)V", text.get());
    jnitest::expectNoPendingException();
    EXPECT_EQ(traced, Lines{"log Banner Ad Loaded"});
    EXPECT_EQ(jnitest::takeCalls(fullHost()), "");
    EXPECT_EQ(globals(), before);
  }
}

TEST_F(StartHookTest, BannerCallbackRunsOnAHostThread) {
  std::thread([] {
    JNIEnv* env = jnitest::env();
    LocalRef<jstring> text(env, env->NewStringUTF("true"));
    callHostStatic("announceBanner", "(Ljava/lang/String;)V", text.get());
    jnitest::expectNoPendingException();
  }).join();
  EXPECT_EQ(traced, Lines{"log Banner Ad Loaded"});
}

}  // namespace

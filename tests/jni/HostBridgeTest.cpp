// The game's host bridge and the JNI host channel against a real VM, with a host activity that
// declares every host method and one that declares none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostBridge.h"
#include "JavaTestVm.h"
#include "engine/Stage.h"
#include "engine/jni/JniEnv.h"
#include "engine/jni/JniHostChannel.h"

namespace {

using engine::jni::JniHostChannel;
using engine::jni::LocalRef;
using Lines = std::vector<std::string>;

struct Operation {
  void (*call)();
  const char* method;
};

const Operation kOperations[] = {
    {HostBridge::showExitDialog, "showExitDialog"},
    {HostBridge::offerShare, "ShowShareDailog"},
    {HostBridge::showMoreApps, "moreApps"},
    {HostBridge::savePictureToAlbum, "SaveImageToAlbum"},
    {HostBridge::showBannerAd, "showBanner"},
    {HostBridge::hideBannerAd, "hideBanner"},
    {HostBridge::showFullScreenAd, "showFullAd"},
    {HostBridge::askForRating, "rateus"},
    {HostBridge::startPlaying, "startPlaying"},
    {HostBridge::stopPlaying, "stopPlaying"},
    {HostBridge::startRecording, "startRecording"},
    {HostBridge::stopRecording, "stopRecording"},
    {HostBridge::chooseRoadsFile, "chooseRoadsFile"},
};

jobject fullHost() {
  static jobject const loader = jnitest::directoryLoader(FT_JAVA_HOST_FULL);
  return loader;
}

jobject emptyHost() {
  static jobject const loader = jnitest::directoryLoader(FT_JAVA_HOST_EMPTY);
  return loader;
}

class HostBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& stage = engine::Stage::instance();
    stage.reset();
    stage.trace().setSink(
        [this](const std::string& line) { lines.push_back(jnitest::withoutTime(line)); });
    jnitest::takeCalls(fullHost());
  }
  void TearDown() override {
    engine::Stage::instance().trace().setSink({});
    engine::Stage::instance().reset();
    jnitest::expectNoPendingException();
  }
  static void useHost(jobject loader) {
    engine::Stage::instance().setHostChannel(
        std::make_unique<JniHostChannel>(jnitest::vm(), loader));
  }

  Lines lines;
};

TEST_F(HostBridgeTest, EveryOperationCallsItsHostMethodOnce) {
  useHost(fullHost());
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.method);
    lines.clear();
    operation.call();
    EXPECT_EQ(jnitest::takeCalls(fullHost()), operation.method);
    EXPECT_EQ(lines, Lines{"host " + std::string(operation.method) + " ()V called"});
  }
}

TEST_F(HostBridgeTest, HostWithoutTheMethodsMakesEveryOperationASilentNoOp) {
  useHost(emptyHost());
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(operation.method);
    lines.clear();
    operation.call();
    jnitest::expectNoPendingException();
    const std::string missing = std::string(operation.method) + " ()V";
    EXPECT_EQ(lines, (Lines{"host " + missing + " missing", "log host method " +
                                                                std::string(kHostActivityClass) +
                                                                "." + missing + " not found"}));
  }
  // The VM is still sound: the same calls reach a host that has the methods.
  useHost(fullHost());
  HostBridge::showExitDialog();
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "showExitDialog");
}

TEST_F(HostBridgeTest, RoadCallsPassTheirTextAndTakeTheAddressBack) {
  useHost(fullHost());
  const std::string link = "https://trails.example/play/#road=AQx-_9";
  HostBridge::shareRoadLink(link);
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "shareRoadLink " + link);
  HostBridge::saveRoadsFile("footprint-trails roads 1\ncount 0\n");
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "saveRoadsFile footprint-trails roads 1\ncount 0\n");
  EXPECT_EQ(HostBridge::appAddress(), "https://trails.example/play/");
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "appAddress");
  EXPECT_EQ(lines, (Lines{"host shareRoadLink (Ljava/lang/String;)V called",
                          "host saveRoadsFile (Ljava/lang/String;)V called",
                          "host appAddress ()Ljava/lang/String; called"}));

  // Without the methods: no address, nothing sent, the VM sound.
  useHost(emptyHost());
  lines.clear();
  EXPECT_EQ(HostBridge::appAddress(), "");
  HostBridge::shareRoadLink(link);
  jnitest::expectNoPendingException();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "host appAddress ()Ljava/lang/String; missing");
  EXPECT_EQ(lines[2], "host shareRoadLink (Ljava/lang/String;)V missing");
}

TEST_F(HostBridgeTest, ConnectivityCheckPassesTheHostsAnswerOn) {
  useHost(fullHost());
  for (const bool connected : {true, false}) {
    SCOPED_TRACE(connected);
    jnitest::setConnected(fullHost(), connected);
    lines.clear();
    EXPECT_EQ(HostBridge::isConnectedToInternet(), connected);
    EXPECT_EQ(lines, (Lines{"host isConnectedToInternet ()Z called",
                            connected ? "log is connected: 1" : "log is connected: 0"}));
  }
}

TEST_F(HostBridgeTest, ConnectivityCheckIsFalseWhenTheClassIsMissing) {
  useHost(emptyHost());
  EXPECT_FALSE(HostBridge::isConnectedToInternet());
  EXPECT_EQ(lines, (Lines{"host isConnectedToInternet ()Z missing",
                          "log host method " + std::string(kHostConnectivityClass) +
                              ".isConnectedToInternet ()Z not found"}));
}

TEST_F(HostBridgeTest, ExceptionsFromTheHostAreClearedAndLogged) {
  useHost(fullHost());
  auto& host = engine::Stage::instance().host();

  EXPECT_TRUE(host.callStaticVoid(kHostActivityClass, "failingDialog", "()V"));
  jnitest::expectNoPendingException();
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "failingDialog");
  EXPECT_EQ(lines, (Lines{"log host " + std::string(kHostActivityClass) +
                              ".failingDialog()V threw java.lang.IllegalStateException: "
                              "dialog service gone",
                          "host failingDialog ()V called"}));

  lines.clear();
  EXPECT_EQ(host.callStaticBoolean(kHostConnectivityClass, "failingCheck", "()Z"), false);
  jnitest::expectNoPendingException();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("log host " + std::string(kHostConnectivityClass) +
                               ".failingCheck()Z threw java.lang.IllegalStateException",
                           0),
            0u)
      << lines[0];

  // A class whose initialiser fails cannot be used; that is logged, unlike a plain absence.
  lines.clear();
  EXPECT_FALSE(host.callStaticVoid("com/footprinttrails/app/BrokenService", "start", "()V"));
  jnitest::expectNoPendingException();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("java.lang.ExceptionInInitializerError"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "host start ()V missing");

  HostBridge::askForRating();
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "rateus");
}

TEST_F(HostBridgeTest, NativeThreadFindsTheAppClassThroughTheCapturedLoader) {
  useHost(fullHost());
  bool systemLoaderSeesHost = true;
  jobject javaThread = nullptr;
  std::thread native([&] {
    JNIEnv* env = engine::jni::currentEnv(jnitest::vm());
    LocalRef<jclass> direct(env, env->FindClass(kHostActivityClass));
    systemLoaderSeesHost = static_cast<bool>(direct);
    env->ExceptionClear();
    LocalRef<jobject> self(env, jnitest::currentThread());
    javaThread = env->NewGlobalRef(self.get());
    HostBridge::showExitDialog();
    HostBridge::offerShare();
  });
  native.join();

  EXPECT_FALSE(systemLoaderSeesHost) << "the test host must not be on the system class path";
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "showExitDialog ShowShareDailog");
  // The thread was attached for the calls and detached again when it ended.
  JNIEnv* env = jnitest::env();
  LocalRef<jclass> threadClass(env, env->GetObjectClass(javaThread));
  const jmethodID isAlive = env->GetMethodID(threadClass.get(), "isAlive", "()Z");
  EXPECT_FALSE(env->CallBooleanMethod(javaThread, isAlive));
  jnitest::expectNoPendingException();
  env->DeleteGlobalRef(javaThread);
}

TEST_F(HostBridgeTest, InstallCapturesTheContextClassLoaderWhenTheAnchorIsNotVisible) {
  JNIEnv* env = jnitest::env();
  LocalRef<jclass> threadClass(env, env->FindClass("java/lang/Thread"));
  LocalRef<jobject> self(env, jnitest::currentThread());
  const jmethodID setLoader =
      env->GetMethodID(threadClass.get(), "setContextClassLoader", "(Ljava/lang/ClassLoader;)V");
  const jmethodID getLoader =
      env->GetMethodID(threadClass.get(), "getContextClassLoader", "()Ljava/lang/ClassLoader;");
  LocalRef<jobject> previous(env, env->CallObjectMethod(self.get(), getLoader));
  jnitest::expectNoPendingException();
  env->CallVoidMethod(self.get(), setLoader, fullHost());
  jnitest::expectNoPendingException();

  EXPECT_TRUE(engine::jni::installJniHost(jnitest::vm(), kHostActivityClass));
  env->CallVoidMethod(self.get(), setLoader, previous.get());
  jnitest::expectNoPendingException();
  std::thread([] { HostBridge::stopRecording(); }).join();
  EXPECT_EQ(jnitest::takeCalls(fullHost()), "stopRecording");
}

TEST(ReadUtf8, ConvertsJavaStringsAndHandlesNull) {
  JNIEnv* env = jnitest::env();
  EXPECT_EQ(engine::jni::readUtf8(env, nullptr), std::nullopt);
  struct Case {
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {u"", ""},
      {u"true", "true"},
      {u"caf\u00e9 \U0001F463", "caf\xC3\xA9 \xF0\x9F\x91\xA3"},
      {std::u16string{u'A', char16_t(0xD800)}, "A\xEF\xBF\xBD"},
      {std::u16string{u'a', u'\0', u'b'}, std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    LocalRef<jstring> text(env, env->NewString(reinterpret_cast<const jchar*>(c.units.data()),
                                               static_cast<jsize>(c.units.size())));
    EXPECT_EQ(engine::jni::readUtf8(env, text.get()), c.utf8);
  }
}

}  // namespace

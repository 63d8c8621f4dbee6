#include "DesktopHost.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "HostBridge.h"
#include "TempFolder.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"

namespace {

namespace fs = std::filesystem;
using runner_test::readFile;
using runner_test::TempFolder;
using runner_test::writeFile;

std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

/// A user with a fresh home and config folder, and a picture saved by the game.
class DesktopHostShare : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    engine::Stage::instance().files().setStorage(engine::posix::createStorage());
    engine::Stage::instance().files().setWritableDirectory(data);
    writeFile(data + "/Image_Save.png", picture);
    desktop::addGameHostCalls(host, kHostActivityClass, {true, false, nullptr, std::nullopt});
  }
  void TearDown() override { engine::Stage::instance().reset(); }

  /// What a passed gate does: the copy.
  bool share() {
    desktop::sendSharedPicture(true);
    return true;
  }

  TempFolder temp;
  std::string home = temp / "home";
  std::string config = temp / "config";
  std::string data = temp / "data";
  std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + "a picture of the board";
  desktop::DesktopHost host;
};

TEST_F(DesktopHostShare, TheShareCallShowsTheGateAndCopiesNothingBeforeItIsPassed) {
  for (int call = 0; call < 10; ++call) {
    ASSERT_TRUE(host.callStaticVoid(kHostActivityClass, "ShowShareDailog", "()V"));
    EXPECT_NE(engine::Stage::instance().overlay(), nullptr);
  }
  EXPECT_TRUE(filesIn(home + "/Pictures").empty());
}

TEST_F(DesktopHostShare, CopiesTwiceIntoAFreshPicturesFolderWithoutOverwriting) {
  // No user-dirs.dirs: xdg-user-dir answers the home folder itself, which means "not set".
  ASSERT_TRUE(share());
  ASSERT_TRUE(share());
  auto names = filesIn(home + "/Pictures");
  ASSERT_EQ(names.size(), 2u);
  for (const auto& name : names) {
    EXPECT_EQ(name.rfind("footprint-trails-", 0), 0u) << name;
    EXPECT_EQ(readFile(home + "/Pictures/" + name), picture) << name;
  }
  EXPECT_EQ(readFile(data + "/Image_Save.png"), picture);
}

TEST_F(DesktopHostShare, UsesThePicturesFolderTheUserConfigured) {
  writeFile(config + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(desktop::picturesDirectory(), home + "/Bilder");
  ASSERT_TRUE(share());
  EXPECT_EQ(filesIn(home + "/Bilder").size(), 1u);
  EXPECT_FALSE(fs::exists(home + "/Pictures"));
}

TEST_F(DesktopHostShare, IgnoresAnAnswerThatIsNotAnAbsoluteFolder) {
  // A stand-in xdg-user-dir first on the PATH that answers a relative path.
  std::string bin = temp / "bin";
  writeFile(bin + "/xdg-user-dir", "#!/bin/sh\necho 'Pictures; rm -rf ~'\n");
  chmod((bin + "/xdg-user-dir").c_str(), 0755);
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  std::string answer = desktop::picturesDirectory();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(answer, home + "/Pictures");
}

TEST_F(DesktopHostShare, WithoutAPictureNothingIsCopied) {
  fs::remove(data + "/Image_Save.png");
  ASSERT_TRUE(share());
  EXPECT_TRUE(filesIn(home + "/Pictures").empty());
}

TEST(DesktopHostCopy, AddsACounterWhenTheNameIsTakenAndNeverReplacesAFile) {
  TempFolder temp;
  writeFile(temp / "source.png", "new");
  writeFile(temp / "out/footprint-trails-20240301-090502.png", "old");
  std::tm when{};
  when.tm_year = 124;
  when.tm_mon = 2;
  when.tm_mday = 1;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 2;
  std::string error;
  auto first = desktop::copyUnderNewName(temp / "source.png", temp / "out", when, error);
  auto second = desktop::copyUnderNewName(temp / "source.png", temp / "out", when, error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_EQ(*first, temp / "out/footprint-trails-20240301-090502-2.png");
  EXPECT_EQ(*second, temp / "out/footprint-trails-20240301-090502-3.png");
  EXPECT_EQ(readFile(temp / "out/footprint-trails-20240301-090502.png"), "old");
  EXPECT_EQ(readFile(*second), "new");

  auto missing = desktop::copyUnderNewName(temp / "gone.png", temp / "out", when, error);
  EXPECT_FALSE(missing);
  EXPECT_NE(error.find("gone.png"), std::string::npos) << error;
  EXPECT_EQ(filesIn(temp / "out").size(), 3u);
}

TEST(DesktopHostCopy, ACopyThatCannotBeWrittenWholeLeavesNothingAndALinkIsNotFollowed) {
  TempFolder temp;
  writeFile(temp / "source.png", std::string(4096, 'p'));
  fs::create_symlink(temp / "source.png", temp / "linked.png");
  fs::create_directories(temp / "out");
  std::tm when{};
  std::string error;
  EXPECT_FALSE(desktop::copyUnderNewName(temp / "linked.png", temp / "out", when, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit saved = limit;
  limit.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &limit);
  const auto copy = desktop::copyUnderNewName(temp / "source.png", temp / "out", when, error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(copy);
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_TRUE(filesIn(temp / "out").empty()) << "nothing of the cut copy is left";
}

TEST(DesktopHostExitDialog, HeadlessAnswersNoUnlessToldToQuit) {
  for (bool quitOnExitDialog : {false, true}) {
    desktop::DesktopHost host;
    int quits = 0;
    desktop::addGameHostCalls(host, kHostActivityClass,
                              {true, quitOnExitDialog, [&quits] { ++quits; }, std::nullopt});
    EXPECT_TRUE(host.callStaticVoid(kHostActivityClass, "showExitDialog", "()V"));
    EXPECT_EQ(quits, quitOnExitDialog ? 1 : 0);
  }
}

TEST(DesktopHostTable, AnswersOnlyTheExactClassMethodAndSignature) {
  desktop::DesktopHost host;
  int calls = 0;
  host.addVoid("a/Host", "ping", "()V", [&calls] { ++calls; });
  host.addBoolean("a/Net", "isConnectedToInternet", "()Z", [] { return true; });
  EXPECT_TRUE(host.callStaticVoid("a/Host", "ping", "()V"));
  EXPECT_FALSE(host.callStaticVoid("a/Host", "ping", "()Z"));
  EXPECT_FALSE(host.callStaticVoid("a/Other", "ping", "()V"));
  EXPECT_FALSE(host.callStaticVoid("a/Host", "pong", "()V"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(host.callStaticBoolean("a/Net", "isConnectedToInternet", "()Z"), true);
  EXPECT_EQ(host.callStaticBoolean("a/Host", "ping", "()V"), std::nullopt);
}

}  // namespace

// The desktop's road calls: a link printed and copied by whichever clipboard tool is there, a
// .footprints file saved in the pictures folder, the address links start with.
#include "RoadHostCalls.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "HostBridge.h"
#include "TempFolder.h"
#include "engine/Stage.h"

namespace {

namespace fs = std::filesystem;
using runner_test::readFile;
using runner_test::TempFolder;
using runner_test::writeFile;

constexpr const char* kLink = "http://trails.example/play/#road=AQx-_9";

/// A fresh home, a PATH of stand-in tools only and the game's log recorded.
class RoadHostCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("HOME", (temp / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    engine::Stage::instance().trace().setSink([this](const std::string& line) {
      if (line.find(" log ") != std::string::npos) logs.push_back(line.substr(line.find("log ")));
    });
    desktop::addRoadHostCalls(host, kHostActivityClass, {false, "http://trails.example/play/"});
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    engine::Stage::instance().trace().setSink({});
    engine::Stage::instance().reset();
  }
  /// A stand-in clipboard tool `name` that keeps what it is given in `name`.txt.
  void addClipboardTool(const std::string& name) {
    writeFile(bin + "/" + name, "#!/bin/sh\ncat > '" + temp / (name + ".txt") + "'\n");
    chmod((bin + "/" + name).c_str(), 0755);
  }
  std::string shareAndPrint() {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(host.callStaticWithText(kHostActivityClass, "shareRoadLink",
                                        "(Ljava/lang/String;)V", kLink));
    return testing::internal::GetCapturedStdout();
  }

  TempFolder temp;
  std::string bin = temp / "bin";
  desktop::DesktopHost host;
  std::vector<std::string> logs;

 private:
  std::string savedPath_;
};

TEST_F(RoadHostCalls, TheLinkIsPrintedAndCopiedByTheToolOfTheDisplay) {
  addClipboardTool("wl-copy");
  addClipboardTool("xclip");
  const struct {
    const char* display;
    const char* wayland;
    const char* tool;
  } cases[] = {{":0", nullptr, "xclip"}, {":0", "wayland-0", "wl-copy"}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.tool);
    setenv("DISPLAY", each.display, 1);
    if (each.wayland) setenv("WAYLAND_DISPLAY", each.wayland, 1);
    logs.clear();
    EXPECT_EQ(shareAndPrint(), std::string("Road link: ") + kLink + "\n");
    EXPECT_EQ(readFile(temp / (std::string(each.tool) + ".txt")), kLink);
    EXPECT_EQ(logs.back(), std::string("log Road link copied with ") + each.tool);
  }
}

TEST_F(RoadHostCalls, WithoutAClipboardToolTheLinkIsOnlyPrinted) {
  setenv("DISPLAY", ":0", 1);
  EXPECT_EQ(shareAndPrint(), std::string("Road link: ") + kLink + "\n");
  EXPECT_EQ(logs, (std::vector<std::string>{
                      std::string("log Road link: ") + kLink,
                      "log Road link not copied: no wl-copy or xclip reaches a clipboard here"}));
}

TEST_F(RoadHostCalls, HeadlessLeavesTheClipboardAlone) {
  addClipboardTool("xclip");
  setenv("DISPLAY", ":0", 1);
  desktop::addRoadHostCalls(host, kHostActivityClass, {true, "http://trails.example/play/"});
  EXPECT_EQ(shareAndPrint(), std::string("Road link: ") + kLink + "\n");
  EXPECT_FALSE(fs::exists(temp / "xclip.txt"));
}

TEST_F(RoadHostCalls, ARoadsFileIsSavedInThePicturesFolderUnderANewName) {
  const std::string file = "footprint-trails roads 1\ncount 1\nAQx-_9\n";
  for (int save = 0; save < 2; ++save) {
    EXPECT_TRUE(host.callStaticWithText(kHostActivityClass, "saveRoadsFile",
                                        "(Ljava/lang/String;)V", file));
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp / "home/Pictures")) {
    names.push_back(entry.path().filename().string());
    EXPECT_EQ(readFile(entry.path().string()), file);
  }
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) {
    EXPECT_EQ(name.rfind("footprint-trails-", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 11), ".footprints") << name;
  }
  EXPECT_EQ(logs.back().rfind("log Roads saved as " + temp / "home/Pictures/", 0), 0u);
}

TEST_F(RoadHostCalls, TheAddressIsThePublishedPagesAndTheDesktopHasNoFilePicker) {
  EXPECT_EQ(host.callStaticString(kHostActivityClass, "appAddress", "()Ljava/lang/String;"),
            "http://trails.example/play/");
  EXPECT_TRUE(host.callStaticVoid(kHostActivityClass, "chooseRoadsFile", "()V"));
  EXPECT_EQ(logs.back(), "log Roads files are opened with: footprint-trails --import FILE");
}

}  // namespace

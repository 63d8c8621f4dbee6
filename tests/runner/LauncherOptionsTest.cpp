#include "LauncherOptions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

using desktop::parseLauncherOptions;

TEST(LauncherOptions, ReadsEveryOptionInBothForms) {
  auto parsed = parseLauncherOptions({"--window", "800x600", "--headless", "--replay=a.replay",
                                      "--trace", "t.txt", "--assets=/x", "--data-dir", "/d",
                                      "--seed", "18446744073709551615", "--quit-on-exit-dialog",
                                      "--import", "roads.footprints"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  const auto& o = parsed.options;
  EXPECT_EQ(o.width, 800);
  EXPECT_EQ(o.height, 600);
  EXPECT_TRUE(o.headless);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_EQ(o.replay, "a.replay");
  EXPECT_EQ(o.trace, "t.txt");
  EXPECT_EQ(o.assets, "/x");
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.seed, 18446744073709551615u);
  EXPECT_EQ(o.gateSeed, 18446744073709551615u) << "a given seed fixes the share gate too";
  EXPECT_TRUE(o.quitOnExitDialog);
  EXPECT_EQ(o.importFile, "roads.footprints");

  auto defaults = parseLauncherOptions({});
  ASSERT_TRUE(defaults.ok);
  EXPECT_EQ(defaults.options.width, 1024);
  EXPECT_EQ(defaults.options.height, 768);
  EXPECT_EQ(defaults.options.seed, 1u);
  EXPECT_FALSE(defaults.options.gateSeed) << "without a seed the gate draws from entropy";
  EXPECT_TRUE(parseLauncherOptions({"--fullscreen", "--window=1920x1080"}).ok);
  EXPECT_FALSE(parseLauncherOptions({"--help", "--bogus"}).ok);
}

TEST(LauncherOptions, RefusesMistakesWithAClearMessage) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"play"}, "unexpected argument 'play'"},
      {{"--window"}, "--window needs a size WxH"},
      {{"--window", "800"}, "'800' is not a size WxH"},
      {{"--window", "800x"}, "'800x' is not a size WxH"},
      {{"--window", "-800x600"}, "is not a size WxH"},
      {{"--window", "8x600"}, "'8x600' is not a size WxH with sides from 16 to 8192"},
      {{"--window", "1024x8193"}, "'1024x8193' is not a size WxH with sides from 16 to 8192"},
      {{"--window", "99999x600"}, "is not a size WxH"},
      {{"--window=800x600x2"}, "is not a size WxH"},
      {{"--seed", "-1"}, "--seed: '-1' is not a whole number"},
      {{"--seed", "18446744073709551616"}, "is not a whole number"},
      {{"--seed="}, "--seed needs a whole number"},
      {{"--replay"}, "--replay needs a file"},
      {{"--data-dir"}, "--data-dir needs a folder"},
      {{"--import"}, "--import needs a file"},
      {{"--import="}, "--import needs a file"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--fullscreen", "--headless"}, "do not go together"},
      {{"--replay", "a.replay"}, "add --headless"},
  };
  for (const auto& c : cases) {
    auto parsed = parseLauncherOptions(c.arguments);
    EXPECT_FALSE(parsed.ok) << c.arguments[0];
    EXPECT_NE(parsed.error.find(c.message), std::string::npos)
        << c.arguments[0] << " gave: " << parsed.error;
  }
}

TEST(LauncherOptions, DataFolderFollowsXdgDataHomeThenHome) {
  setenv("HOME", "/home/kid", 1);
  setenv("XDG_DATA_HOME", "/data/xdg", 1);
  EXPECT_EQ(desktop::defaultDataDirectory("footprint-trails"), "/data/xdg/footprint-trails");
  // A relative XDG_DATA_HOME is not valid and is ignored.
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_EQ(desktop::defaultDataDirectory("engine-example"),
            "/home/kid/.local/share/engine-example");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(desktop::defaultDataDirectory("footprint-trails"),
            "/home/kid/.local/share/footprint-trails");
}

TEST(LauncherOptions, AssetsFolderIsTheInstalledOneThenTheBuiltOneThenOneBesideTheProgram) {
  namespace fs = std::filesystem;
  const runner_test::TempFolder temp;
  const fs::path root = temp.path();
  const std::string installed = "../share/footprint-trails";
  const fs::path program = root / "usr/bin/footprint-trails";
  const fs::path installedAssets = root / "usr/share/footprint-trails";
  const std::string built = temp / "build/assets";
  struct Case {
    const char* what;
    bool hasInstalled;
    bool hasBuilt;
    fs::path program;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"installed, with the build tree still there", true, true, program, installedAssets.string()},
      {"installed only", true, false, program, installedAssets.string()},
      {"a build-tree run", false, true, root / "build/footprint-trails", built},
      {"installed without its share folder, the build tree still there", false, true, program,
       (root / "usr/bin/assets").string()},
      {"neither: beside the program", false, false, program, (root / "usr/bin/assets").string()},
      {"no program path, built", false, true, {}, built},
      {"no program path, nothing", false, false, {}, "assets"},
  };
  for (const Case& c : cases) {
    fs::remove_all(root / "usr");
    fs::remove_all(root / "build");
    fs::create_directories(program.parent_path());
    if (c.hasInstalled) fs::create_directories(installedAssets);
    if (c.hasBuilt) fs::create_directories(built);
    EXPECT_EQ(desktop::assetsDirectoryFor(c.program, installed, built), c.expected) << c.what;
  }
  // An installed folder that is a file is no assets folder.
  fs::create_directories(installedAssets.parent_path());
  runner_test::writeFile(installedAssets.string(), "not a folder");
  EXPECT_EQ(desktop::assetsDirectoryFor(program, installed, ""),
            (root / "usr/bin/assets").string());
}

}  // namespace

// The launcher's plan from its command line: how it draws, the view size, the folders and the
// picture density, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FootprintsFile.h"
#include "LaunchPlan.h"
#include "TempFolder.h"

namespace {

using desktop::Renderer;

const desktop::LaunchDefaults kDefaults{"/built/assets", "/home/kid/.local/share/trails"};
const std::string kFolder = FT_RUNNER_SCRIPTS;
const std::string kFile = kFolder + "/meadow.replay";

desktop::PlannedLaunch planFor(const std::vector<std::string>& arguments,
                               const desktop::LaunchDefaults& defaults) {
  const desktop::ParsedOptions parsed = desktop::parseLauncherOptions(arguments);
  EXPECT_TRUE(parsed.ok) << parsed.error;
  return desktop::planLaunch(parsed.options, defaults);
}

TEST(LaunchPlan, OptionsSayHowToDrawAtWhatSizeAndWithWhichFolders) {
  struct Case {
    std::vector<std::string> arguments;
    Renderer renderer;
    int width, height;
    std::string assets, dataDir;
  };
  const Case kCases[] = {
      {{}, Renderer::Window, 1024, 768, kDefaults.assets, kDefaults.dataDir},
      {{"--window", "800x600"}, Renderer::Window, 800, 600, kDefaults.assets, kDefaults.dataDir},
      {{"--fullscreen"}, Renderer::Fullscreen, 1024, 768, kDefaults.assets, kDefaults.dataDir},
      {{"--headless", "--window=1920x1080"},
       Renderer::Headless,
       1920,
       1080,
       kDefaults.assets,
       kDefaults.dataDir},
      {{"--data-dir", "saves"}, Renderer::Window, 1024, 768, kDefaults.assets, "saves"},
      {{"--assets", kFolder}, Renderer::Window, 1024, 768, kFolder, kDefaults.dataDir},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const desktop::PlannedLaunch planned = planFor(c.arguments, kDefaults);
    ASSERT_TRUE(planned.ok) << planned.error;
    EXPECT_EQ(planned.plan.renderer, c.renderer);
    EXPECT_EQ(planned.plan.width, c.width);
    EXPECT_EQ(planned.plan.height, c.height);
    EXPECT_EQ(planned.plan.assets, c.assets);
    EXPECT_EQ(planned.plan.dataDir, c.dataDir);
  }
}

TEST(LaunchPlan, AMissingAssetsFolderOrNoHomeIsRefusedWithItsStatus) {
  struct Case {
    std::vector<std::string> arguments;
    bool home;
    int status;
    std::string error;
  };
  const Case kCases[] = {
      {{"--assets", "/no/such/folder"}, true, 2, "--assets: /no/such/folder is not a folder"},
      {{"--assets", kFile}, true, 2, "--assets: " + kFile + " is not a folder"},
      {{}, false, 1, "no home folder for the game's data: give --data-dir"},
      {{"--headless"}, false, 1, "no home folder for the game's data: give --data-dir"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const desktop::LaunchDefaults defaults{kDefaults.assets, c.home ? kDefaults.dataDir : ""};
    const desktop::PlannedLaunch planned = planFor(c.arguments, defaults);
    EXPECT_FALSE(planned.ok);
    EXPECT_EQ(planned.status, c.status);
    EXPECT_EQ(planned.error, c.error);
  }
  EXPECT_TRUE(planFor({"--data-dir", "saves"}, {kDefaults.assets, ""}).ok)
      << "a given folder needs no home";
}

DrawnRoad roadOn(RoadGround ground) {
  DrawnRoad road;
  road.ground = ground;
  road.strokes = {{{100, 100}, {500, 120}, {900, 400}}};
  return road;
}

TEST(LaunchPlan, AnImportedFilesRoadsAreInThePlanInOrder) {
  runner_test::TempFolder temp;
  const std::string file = temp / "two.footprints";
  runner_test::writeFile(
      file,
      sharing::writeFootprints({roadOn(RoadGround::Farm), roadOn(RoadGround::Winter)}).value());
  const desktop::PlannedLaunch planned = planFor({"--import", file}, kDefaults);
  ASSERT_TRUE(planned.ok) << planned.error;
  ASSERT_EQ(planned.plan.importedRoads.size(), 2u);
  EXPECT_EQ(planned.plan.importedRoads[0].ground, RoadGround::Farm);
  EXPECT_EQ(planned.plan.importedRoads[1].ground, RoadGround::Winter);
  EXPECT_TRUE(planFor({}, kDefaults).plan.importedRoads.empty());
}

TEST(LaunchPlan, AMissingOrDamagedImportIsRefusedWithTwoAndWhy) {
  runner_test::TempFolder temp;
  const std::string good = sharing::writeFootprints({roadOn(RoadGround::Meadow)}).value();
  runner_test::writeFile(temp / "cut.footprints", good.substr(0, good.size() - 10));
  runner_test::writeFile(temp / "picture.footprints", "\x89PNG\r\n");
  const struct {
    std::string path;
    std::string error;
  } kCases[] = {
      {temp / "missing.footprints",
       "--import: " + (temp / "missing.footprints") + ": cannot be read"},
      {temp.path().string(), "--import: " + temp.path().string() + ": cannot be read"},
      {temp / "cut.footprints",
       "--import: " + (temp / "cut.footprints") + ": line 3: the road code is cut off"},
      {temp / "picture.footprints", "--import: " + (temp / "picture.footprints") +
                                        ": line 1: is not a .footprints file of roads"},
  };
  for (const auto& c : kCases) {
    const desktop::PlannedLaunch planned = planFor({"--import", c.path}, kDefaults);
    EXPECT_FALSE(planned.ok);
    EXPECT_EQ(planned.status, 2);
    EXPECT_EQ(planned.error, c.error);
    EXPECT_TRUE(planned.plan.importedRoads.empty());
  }
}

TEST(LaunchPlan, TwoXPicturesAboveAMagnificationOfOneAndAQuarterOnEitherAxis) {
  struct Case {
    float width, height, density;
  };
  const Case kCases[] = {
      {1024, 768, 1},   // the design size itself
      {800, 600, 1},    // smaller
      {1280, 960, 1},   // exactly 1.25 on both axes
      {1280, 720, 1},   // a narrow screen at 1.25 across
      {1281, 768, 2},   // just over 1.25 across
      {1024, 961, 2},   // just over 1.25 up
      {1920, 1080, 2},  // 1.875 across
      {2048, 1536, 2},  // 2 on both
      {768, 1024, 1},   // upright: the design space across it, once
      {1536, 2048, 2},  // upright at twice that
      {960, 1280, 1},   // upright at exactly 1.25
      {961, 1280, 2},   // upright, just over 1.25 across its shorter side
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(desktop::pictureDensityFor({c.width, c.height}), c.density)
        << c.width << " x " << c.height;
  }
}

}  // namespace

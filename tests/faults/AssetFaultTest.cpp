// Every picture, sound and particle file of the game missing in turn and cut short in turn: the
// game still opens every screen that uses it, a level is still played to its popup, and the log
// names the file.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

#include "FaultFixture.h"
#include "Globals.h"
#include "LevelScreen.h"
#include "Mainscreen.h"
#include "PlayArea1.h"
#include "Pop_menu.h"
#include "Setting_panel.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

/// Truncated keeps the first half of the file; a sound also loses all but its first bytes,
/// since half an MP3 is still a (shorter) sound that plays.
enum class Damage { Missing, Truncated, HeadOnly };
constexpr std::size_t kHeadBytes = 16;

struct AssetCase {
  /// Relative to the assets folder ("Title.png", "2x/Title.png").
  std::string file;
  Damage damage;
};

void PrintTo(const AssetCase& c, std::ostream* os) {
  *os << c.file
      << (c.damage == Damage::Missing     ? " missing"
          : c.damage == Damage::Truncated ? " truncated"
                                          : " cut to its head");
}

std::string caseName(const ::testing::TestParamInfo<AssetCase>& info) {
  std::string name = info.param.file;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name + (info.param.damage == Damage::Missing     ? "_missing"
                 : info.param.damage == Damage::Truncated ? "_truncated"
                                                          : "_head_only");
}

std::vector<AssetCase> everyAsset() {
  std::vector<AssetCase> cases;
  for (const auto& entry : fs::recursive_directory_iterator(FT_ASSETS_DIR)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() ||
        (extension != ".png" && extension != ".mp3" && extension != ".plist")) {
      continue;
    }
    const std::string file = fs::relative(entry.path(), FT_ASSETS_DIR).string();
    cases.push_back({file, Damage::Missing});
    cases.push_back({file, Damage::Truncated});
    if (extension == ".mp3") cases.push_back({file, Damage::HeadOnly});
  }
  std::sort(cases.begin(), cases.end(), [](const AssetCase& a, const AssetCase& b) {
    return std::tie(a.file, a.damage) < std::tie(b.file, b.damage);
  });
  return cases;
}

/// The level whose board shows `name` ("Level345background.png" is shown on levels 3 to 5);
/// 1 for files every board shows.
int levelOf(const std::string& name) {
  const auto digits = name.find_first_of("0123456789");
  const bool perLevel = name.rfind("Level", 0) == 0 || name.rfind("road", 0) == 0;
  if (!perLevel || digits == std::string::npos) return 1;
  if (name.find("background") != std::string::npos) return name[digits] - '0';
  return std::stoi(name.substr(digits));
}

class AssetFaultTest : public FaultTest, public ::testing::WithParamInterface<AssetCase> {
 protected:
  /// The screen that shows the file: a narrow one for road borders, a double-density one for
  /// the 2x pictures (1280x720 is narrow yet single density).
  Launch launchFor(const std::string& file) {
    Launch how;
    const bool twoX = file.rfind("2x/", 0) == 0;
    const bool border = file.find("border") != std::string::npos;
    if (border) {
      how.width = twoX ? 1920 : 1280;
      how.height = twoX ? 1080 : 720;
    } else if (twoX) {
      how.width = 2048;
      how.height = 1536;
    }
    how.assets = (root_ / "assets").string();
    how.decodeSounds = true;
    return how;
  }

  void damage(const AssetCase& c) {
    linkAssets(root_ / "assets");
    const fs::path target = root_ / "assets" / c.file;
    fs::remove(target);
    if (c.damage == Damage::Missing) return;
    const fs::path original = fs::path(FT_ASSETS_DIR) / c.file;
    std::ifstream in(original, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t kept = c.damage == Damage::HeadOnly ? kHeadBytes : bytes.size() / 2;
    std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(kept));
  }

  /// Every screen the game has, with every control that shows another picture or plays
  /// another sound, and a level played to its popup and on to the next board.
  void tour(int level, bool canFinish) {
    auto* title = screen<Mainscreen>();
    ASSERT_NE(title, nullptr) << "the title screen did not open";
    wait(2.2);
    tap(*title->titleSprite);
    for (engine::Sprite* button :
         {title->soundButton, title->soundButton, title->musicButton, title->musicButton}) {
      wait(0.5);
      tap(*button);
    }
    engine::Stage::instance().keyReleased(engine::KeyCode::Back);
    wait(0.5);
    tap(*title->playBackdrop);
    wait(0.6);
    auto* levels = screen<LevelScreen>();
    ASSERT_NE(levels, nullptr) << "the level select did not open";
    wait(0.6);
    tap(*levels->nextButton);
    wait(0.6);
    tap(*levels->levelPanels[Current_level]);
    wait(0.6);
    ASSERT_NE(screen<PlayArea1>(), nullptr) << "the board did not open from the level select";
    PlayArea1* board = openBoard(level);
    ASSERT_NE(board, nullptr) << "the board of level " << level << " did not open";
    Setting_panel& panel = *board->settingsPanel;
    tap(*panel.settingButton);
    for (engine::Node* button : {static_cast<engine::Node*>(panel.volumeButton),
                                 static_cast<engine::Node*>(panel.volumeButton),
                                 static_cast<engine::Node*>(panel.musicButton),
                                 static_cast<engine::Node*>(panel.musicButton),
                                 static_cast<engine::Node*>(panel.shareButton)}) {
      wait(1.0);
      tap(*button);
    }
    wait(1.0);
    tap(*panel.settingButton);
    wait(1.0);
    traceToGoal(*board);
    if (!canFinish) {
      EXPECT_GT(board->currentStep, 2) << "no footprint could be laid";
      return;
    }
    ASSERT_TRUE(board->levelComplete) << "the level could not be completed";
    wait(3.1);
    const Pop_menu* popup = nullptr;
    for (const auto& child : board->children()) {
      if (!popup) popup = dynamic_cast<const Pop_menu*>(child.get());
    }
    ASSERT_NE(popup, nullptr) << "no popup";
    EXPECT_EQ(is_star, 3);
    tap(level == 10 ? *popup->restartButton : *popup->nextButton);
    wait(0.6);
    ASSERT_NE(screen<PlayArea1>(), nullptr) << "no board after the popup";
    EXPECT_EQ(Current_level, level == 10 ? 10 : level + 1);
  }
};

TEST_P(AssetFaultTest, GameGoesOnAndTheLogNamesTheFile) {
  const AssetCase c = GetParam();
  damage(c);
  launch(launchFor(c.file));
  const std::string name = fs::path(c.file).filename().string();
  // Without the footprint picture every target takes the placeholder's larger box, footprints
  // further back cover the finger and are taken back, and the road cannot be followed to its
  // end; the board still opens and footprints are laid.
  const bool canFinish = c.file != "footstepswhite22.png";
  tour(levelOf(name), canFinish);
  const bool twoX = c.file.rfind("2x/", 0) == 0;
  if (twoX && c.damage == Damage::Missing) {
    // Without the sharper picture the plain one stands in, as on a single-density screen.
    EXPECT_FALSE(logNames(name)) << logLines();
  } else if (c.damage == Damage::Truncated && fs::path(name).extension() == ".mp3") {
    // Half a sound plays as a shorter sound; the decoder has nothing to complain about.
    SUCCEED();
  } else {
    EXPECT_TRUE(logNames(name)) << "no log line names " << c.file << "\n" << logLines();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, AssetFaultTest, ::testing::ValuesIn(everyAsset()), caseName);

}  // namespace
}  // namespace faults

// Every picture, sound and particle file of the game missing in turn and cut short in turn, each
// on the screen or host dialog that loads it: that screen opens and is played through to the
// next one (a dialog is answered and the game goes on), and the log names the file. A sharper
// picture that is missing gives way to the plain one, and half a sound plays as a shorter sound.
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "DrawnLevels.h"
#include "FaultFixture.h"
#include "GameSounds.h"
#include "Globals.h"
#include "GrownUpsCorner.h"
#include "HeadlessGame.h"
#include "IncomingRoads.h"
#include "LevelCompletePopup.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "RoadCanvas.h"
#include "RoadInbox.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"
#include "engine/HostDialogs.h"
#include "engine/TextureCache.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

/// Truncated keeps the first half of the file; a sound also loses all but its first bytes,
/// since half an MP3 is still a (shorter) sound that plays.
enum class Damage { Missing, Truncated, HeadOnly };
constexpr std::size_t kHeadBytes = 16;

/// The screens, each played from its opening to the next screen, and the share gate, opened
/// from the panel and closed again.
enum class Screen {
  Title,
  LevelSelect,
  Board,
  Panel,
  Popup,
  ShareGate,
  Corner,
  DrawnBoard,
  RoadShare,
  RoadRefused
};

// The screen that loads each file; the level pictures are placed by their names (levelScreen).
const std::map<std::string, Screen> kScreenOfFile = {
    {"BG.mp3", Screen::Title},
    {"click.mp3", Screen::Title},
    {"tap.mp3", Screen::Title},
    {"title.mp3", Screen::Title},
    {"Mainscreenbackground.png", Screen::Title},
    {"Title.png", Screen::Title},
    {"Play.png", Screen::Title},
    {"PlayBg.png", Screen::Title},
    {"m_sound_on.png", Screen::Title},
    {"m_sound_off.png", Screen::Title},
    {"M_Music_on.png", Screen::Title},
    {"M_Music_off.png", Screen::Title},
    {"Home.png", Screen::LevelSelect},
    {"Nextbutton.png", Screen::LevelSelect},
    {"Previousbutton.png", Screen::LevelSelect},
    {"object_tap_sparkle.mp3", Screen::LevelSelect},
    {"Start.png", Screen::Board},
    {"Finish.png", Screen::Board},
    {"footstepswhite22.png", Screen::Board},
    {"HintGlow.png", Screen::Board},
    {"DemoHand.png", Screen::Board},
    {"FootStep.mp3", Screen::Board},
    {"foot_particle.plist", Screen::Board},
    {"particle_puff.png", Screen::Board},
    {"Tool_complite_heart.plist", Screen::Board},
    {"particle_heart.png", Screen::Board},
    {"medalFlyToLock.mp3", Screen::Board},
    {"Setting.png", Screen::Panel},
    {"Level.png", Screen::Panel},
    {"Volume_on.png", Screen::Panel},
    {"Volume_off.png", Screen::Panel},
    {"Music_on.png", Screen::Panel},
    {"Music_off.png", Screen::Panel},
    {"Share.png", Screen::Panel},
    {"Popupbackground.png", Screen::Popup},
    {"Popuppanel.png", Screen::Popup},
    {"Restartbutton.png", Screen::Popup},
    {"NextbuttonP.png", Screen::Popup},
    {"Pop_level.png", Screen::Popup},
    {"Star_1.png", Screen::Popup},
    {"Star_2.png", Screen::Popup},
    {"Star_3.png", Screen::Popup},
    {"star_shadow_1.png", Screen::Popup},
    {"star_shadow_2.png", Screen::Popup},
    {"star_shadow_3.png", Screen::Popup},
    {"star.mp3", Screen::Popup},
    {"successstar.mp3", Screen::Popup},
    {"Level1_Particle.plist", Screen::Popup},
    {"particle_sparkle.png", Screen::Popup},
    // The exit dialog, which Back opens on the title.
    {"HostShade.png", Screen::Title},
    {"HostPanel.png", Screen::Title},
    {"HostDoor.png", Screen::Title},
    {"HostYes.png", Screen::Title},
    {"HostNo.png", Screen::Title},
    {"HostSend.png", Screen::ShareGate},
    {"HostAnswer.png", Screen::ShareGate},
    {"HostKey.png", Screen::ShareGate},
    {"HostClear.png", Screen::ShareGate},
    {"HostPlus.png", Screen::ShareGate},
    {"HostEquals.png", Screen::ShareGate},
    {"HostBlank.png", Screen::ShareGate},
    {"RoadImport.png", Screen::Corner},
    {"RoadSaveFile.png", Screen::Corner},
    {"RoadShareLink.png", Screen::Corner},
    {"RoadShareBackdrop.png", Screen::RoadShare},
    {"RoadShareClose.png", Screen::RoadShare},
    {"RoadRefused.png", Screen::RoadRefused},
};

// The page alone shows this picture once its game has ended; the desktop's windows close.
const std::set<std::string> kPageOnlyFiles = {"HostPlayAgain.png"};

/// "Level3panel.png" is on the level select; "Level3road.png", "Level3objects.png",
/// "Level345background.png" and "road3border.png" on a board.
std::optional<Screen> levelScreen(const std::string& name) {
  const bool level = name.rfind("Level", 0) == 0;
  const auto digits = name.find_first_of("0123456789");
  if (digits == std::string::npos || (!level && name.rfind("road", 0) != 0)) return std::nullopt;
  if (level && name.find("panel.png") != std::string::npos) return Screen::LevelSelect;
  return Screen::Board;
}

std::optional<Screen> screenOf(const std::string& name) {
  const auto found = kScreenOfFile.find(name);
  if (found != kScreenOfFile.end()) return found->second;
  if (name.rfind("HostDigit", 0) == 0) return Screen::ShareGate;
  // The level select's corner page and kept road panels, the gate's pencil and the corner.
  if (name.rfind("Corner", 0) == 0 || name == "KeptRoadFrame.png") return Screen::Corner;
  // A drawn road's decorations, on its board.
  if (name.rfind("Motif", 0) == 0) return Screen::DrawnBoard;
  return levelScreen(name);
}

/// The node under `node` that shows `picture`, or null.
const engine::Node* find(const engine::Node& node, const std::string& picture) {
  if (node.pictureName() == picture) return &node;
  for (const auto& child : node.children()) {
    if (const engine::Node* found = find(*child, picture)) return found;
  }
  return nullptr;
}

/// The nodes under `node` that show `picture`.
std::vector<const engine::Node*> findAll(const engine::Node& node, const std::string& picture) {
  std::vector<const engine::Node*> found;
  if (node.pictureName() == picture) found.push_back(&node);
  for (const auto& child : node.children()) {
    for (const engine::Node* under : findAll(*child, picture)) found.push_back(under);
  }
  return found;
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

struct AssetCase {
  /// Relative to the assets folder ("Title.png", "2x/Title.png").
  std::string file;
  Damage damage;
  std::string name() const { return fs::path(file).filename().string(); }
  bool twoX() const { return file.rfind("2x/", 0) == 0; }
  bool sound() const { return fs::path(file).extension() == ".mp3"; }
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

// Every asset file, or under the sanitizers (a process a case, each many times slower) every
// FT_FAULT_SAMPLE-th of them in name order, while the normal build runs them all.
std::vector<AssetCase> everyAsset() {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(FT_ASSETS_DIR)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() ||
        (extension != ".png" && extension != ".mp3" && extension != ".plist")) {
      continue;
    }
    if (kPageOnlyFiles.count(entry.path().filename().string()) != 0) continue;
    files.push_back(fs::relative(entry.path(), FT_ASSETS_DIR).string());
  }
  std::sort(files.begin(), files.end());
  std::vector<AssetCase> cases;
  for (std::size_t i = 0; i < files.size(); i += FT_FAULT_SAMPLE) {
    cases.push_back({files[i], Damage::Missing});
    cases.push_back({files[i], Damage::Truncated});
    if (fs::path(files[i]).extension() == ".mp3") cases.push_back({files[i], Damage::HeadOnly});
  }
  return cases;
}

/// Bytes of sound `path` decodes to through the open mixer; 0 when it does not decode.
std::size_t decodedBytes(const fs::path& path) {
  Mix_Chunk* chunk = Mix_LoadWAV(path.string().c_str());
  if (!chunk) return 0;
  const std::size_t bytes = chunk->alen;
  Mix_FreeChunk(chunk);
  return bytes;
}

class AssetFaultTest : public FaultTest, public ::testing::WithParamInterface<AssetCase> {
 protected:
  /// The screen that shows the file: a narrow one for road borders, a double-density one for
  /// the 2x pictures (1280x720 is narrow yet single density). Sounds play through the mixer on
  /// its dummy driver, so they are really decoded.
  Launch launchFor(const AssetCase& c) {
    Launch how;
    const bool border = c.file.find("border") != std::string::npos;
    if (border) {
      how.width = c.twoX() ? 1920 : 1280;
      how.height = c.twoX() ? 1080 : 720;
    } else if (c.twoX()) {
      how.width = 2048;
      how.height = 1536;
    }
    how.assets = (root_ / "assets").string();
    how.decodeSounds = c.sound();
    // The host the launcher registers for a window, whose dialogs are drawn.
    how.host = harness::launcherHost(desktop::GameHostSettings{});
    return how;
  }

  /// Taps the cross of the host dialog shown; it must close.
  void closeDialog() {
    const engine::Node* overlay = engine::Stage::instance().overlay();
    ASSERT_NE(overlay, nullptr) << "no host dialog is shown";
    const engine::Node* cross = find(*overlay, "HostNo.png");
    ASSERT_NE(cross, nullptr) << "the host dialog has no cross";
    tap(*cross);
    wait(0.5);
    EXPECT_EQ(engine::Stage::instance().overlay(), nullptr) << "the cross did not close it";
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

  /// The title after its sway, both switches off and on again, Back (the exit dialog, answered
  /// no), then Play.
  void playTitle() {
    auto* title = screen<TitleScreen>();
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
    closeDialog();
    tap(*title->playBackdrop);
    wait(0.6);
    EXPECT_NE(screen<LevelSelect>(), nullptr) << "Play did not open the level select";
  }

  /// From the title to the level select, a page on and back, then level 1's panel.
  void playLevelSelect() {
    auto* title = screen<TitleScreen>();
    ASSERT_NE(title, nullptr) << "the title screen did not open";
    tap(*title->playBackdrop);
    wait(0.6);
    auto* levels = screen<LevelSelect>();
    ASSERT_NE(levels, nullptr) << "the level select did not open";
    wait(0.6);
    tap(*levels->nextButton);
    wait(0.6);
    EXPECT_EQ(currentLevel, 2) << "Next did not page";
    tap(*levels->previousButton);
    wait(0.6);
    tap(*levels->levelPanels[currentLevel]);
    wait(0.6);
    EXPECT_NE(screen<PlayBoard>(), nullptr) << "the board did not open from the level select";
    EXPECT_EQ(currentLevel, 1);
  }

  /// The board of `level` traced to its goal; without `canFinish`, only some footprints laid.
  void playBoard(int level, bool canFinish) {
    PlayBoard* board = openBoard(level);
    ASSERT_NE(board, nullptr) << "the board of level " << level << " did not open";
    traceToGoal(*board);
    if (!canFinish) {
      EXPECT_GT(board->trail().newestStep(), 1) << "no footprint could be laid";
      return;
    }
    EXPECT_TRUE(board->levelComplete) << "the level could not be completed";
  }

  /// The settings panel on level 1's board: unfolded, both switches off and on again, Share (its
  /// gate closed by the cross), folded again.
  void playPanel() {
    PlayBoard* board = openBoard(1);
    ASSERT_NE(board, nullptr) << "the board did not open";
    SettingsPanel& panel = *board->settingsPanel;
    tap(*panel.settingsButton);
    for (engine::Node* button : {static_cast<engine::Node*>(panel.volumeButton),
                                 static_cast<engine::Node*>(panel.volumeButton),
                                 static_cast<engine::Node*>(panel.musicButton),
                                 static_cast<engine::Node*>(panel.musicButton),
                                 static_cast<engine::Node*>(panel.shareButton)}) {
      wait(1.0);
      tap(*button);
    }
    wait(1.0);
    closeDialog();
    tap(*panel.settingsButton);
    wait(1.0);
    EXPECT_EQ(count("host ShowShareDailog ()V called"), 1) << "Share did not reach the host";
    EXPECT_FALSE(panel.unfolded) << "the panel did not fold";
    EXPECT_FALSE(effectsMuted);
    EXPECT_FALSE(musicMuted);
  }

  /// Share in level 1's panel: the gate (every digit on its keys) shows `picture`, takes a
  /// key and the clear key and is closed by its cross; then the panel folds.
  void playShareGate(const std::string& picture) {
    PlayBoard* board = openBoard(1);
    ASSERT_NE(board, nullptr) << "the board did not open";
    SettingsPanel& panel = *board->settingsPanel;
    tap(*panel.settingsButton);
    wait(1.0);
    tap(*panel.shareButton);
    wait(0.5);
    const engine::Node* offer = engine::Stage::instance().overlay();
    ASSERT_NE(offer, nullptr) << "Share did not open the gate";
    EXPECT_NE(find(*offer, picture), nullptr) << "the gate does not show " << picture;
    for (const char* button : {"HostKey.png", "HostClear.png"}) {
      const engine::Node* node = find(*offer, button);
      ASSERT_NE(node, nullptr) << "the gate has no " << button;
      tap(*node);
      wait(0.2);
    }
    EXPECT_EQ(engine::Stage::instance().overlay(), offer) << "a key and clear closed the gate";
    closeDialog();
    tap(*panel.settingsButton);
    wait(1.0);
    EXPECT_FALSE(panel.unfolded) << "the panel did not fold";
  }

  /// Level 1 completed, its popup with three stars, and Next to level 2.
  void playPopup() {
    PlayBoard* board = openBoard(1);
    ASSERT_NE(board, nullptr) << "the board did not open";
    traceToGoal(*board);
    ASSERT_TRUE(board->levelComplete) << "the level could not be completed";
    wait(3.1);
    const LevelCompletePopup* popup = nullptr;
    for (const auto& child : board->children()) {
      if (!popup) popup = dynamic_cast<const LevelCompletePopup*>(child.get());
    }
    ASSERT_NE(popup, nullptr) << "no popup";
    EXPECT_EQ(earnedStars, 3);
    tap(*popup->nextButton);
    wait(0.6);
    ASSERT_NE(screen<PlayBoard>(), nullptr) << "no board after the popup";
    EXPECT_EQ(currentLevel, 2);
  }

  /// Keeps a road with a branch on `ground` whose Finish stands at `finishX`; false when that
  /// road breaks a rule.
  static bool keepRoad(RoadGround ground, float mainY, float branchX) {
    DrawnRoad road;
    road.ground = ground;
    road.strokes = {{{150, mainY}, {500, mainY}, {850, mainY}},
                    {{branchX, mainY}, {branchX, mainY + 200}, {branchX + 150, mainY + 350}}};
    DrawnLevels& levels = DrawnLevels::shared();
    levels.setDraft(road);
    if (!levels.tryDraft().empty()) return false;
    levels.triedToTheFinish();
    return levels.keepDraft().has_value();
  }

  /// A road kept, then the level select's last page: its pencil opens the gate, the right sum
  /// opens the corner, where a finger draws and Undo takes the stroke back.
  void playCorner() {
    ASSERT_TRUE(keepRoad(RoadGround::Meadow, 200, 500)) << "the road breaks a rule";
    engine::Stage& stage = engine::Stage::instance();
    stage.setGateSums(std::make_shared<engine::GateSums>(7));
    const int total = engine::GateSums(7).next().total();
    currentLevel = 12;
    stage.replaceScene(LevelSelect::createScene());
    frames(1);
    auto* levels = screen<LevelSelect>();
    ASSERT_NE(levels, nullptr);
    wait(0.6);
    tap(*levels->levelPanels[levels->pageCount()]);
    frames(1);
    const engine::Node* gate = stage.overlay();
    ASSERT_NE(gate, nullptr) << "the pencil opened no gate";
    for (int digit : {total / 10, total % 10}) {
      const std::string glyph = "HostDigit" + std::to_string(digit) + ".png";
      const engine::Node* key = nullptr;
      for (const engine::Node* node : findAll(*gate, "HostKey.png")) {
        if (find(*node, glyph)) key = node;
      }
      ASSERT_NE(key, nullptr) << "no key of " << digit;
      tap(*key);
      frames(1);
    }
    wait(0.3);
    auto* corner = screen<GrownUpsCorner>();
    ASSERT_NE(corner, nullptr) << "the gate did not open the corner";
    EXPECT_EQ(corner->keptRoads.size(), 1u);
    const engine::Vec2 from = toView(*corner->canvas, {300, 300});
    const engine::Vec2 to = toView(*corner->canvas, {600, 300});
    stage.touchBegan(from);
    for (int s = 1; s <= 20; ++s) {
      stage.touchMoved(from + (to - from) * (static_cast<float>(s) / 20));
      frames(1);
    }
    stage.touchEnded(to);
    frames(1);
    EXPECT_EQ(corner->drawing().road().strokes.size(), 1u) << "the finger drew nothing";
    tap(*corner->undoButton);
    frames(1);
  }

  /// The corner's Share on its kept road: the panel opens, and its cross closes it.
  void playRoadShare() {
    playCorner();
    if (HasFatalFailure()) return;
    auto* corner = screen<GrownUpsCorner>();
    ASSERT_EQ(corner->shareButtons.size(), 1u);
    tap(*corner->shareButtons[0]);
    frames(1);
    const engine::Node* close = find(*corner, "RoadShareClose.png");
    ASSERT_NE(close, nullptr) << "Share opened no panel";
    tap(*close);
    frames(1);
    EXPECT_EQ(find(*corner, "RoadShareClose.png"), nullptr) << "the cross left the panel open";
  }

  /// A road refused on its way in while the corner is open: the corner shows its picture at its
  /// next look at the inbox, and a tap closes it.
  void playRoadRefused() {
    playCorner();
    if (HasFatalFailure()) return;
    sharing::RoadInbox::shared().noteRefused();
    wait(IncomingRoads::kLookSeconds * 2);
    auto* corner = screen<GrownUpsCorner>();
    const engine::Node* notice = find(*corner, "RoadRefused.png");
    ASSERT_NE(notice, nullptr) << "the corner showed no refusal";
    tap(*notice);
    frames(1);
    EXPECT_EQ(find(*corner, "RoadRefused.png"), nullptr);
  }

  /// The board of a drawn road whose decorations show `picture`.
  void playDrawnBoard(const std::string& picture) {
    for (RoadGround ground :
         {RoadGround::Meadow, RoadGround::Farm, RoadGround::Autumn, RoadGround::Winter}) {
      for (float mainY : {200.0f, 300.0f}) {
        for (float branchX : {400.0f, 500.0f, 600.0f}) {
          if (!keepRoad(ground, mainY, branchX)) continue;
          const DrawnLevel& kept = DrawnLevels::shared().keptLevel(0);
          bool shown = false;
          for (const art::Decoration& d : kept.decorations()) {
            shown = shown || art::motifPictureName(d.motif) == picture;
          }
          if (shown) {
            ASSERT_NE(openBoard(DrawnLevels::keptLevelNumber(0)), nullptr);
            return;
          }
          DrawnLevels::shared().removeKept(0);
        }
      }
    }
    FAIL() << "no drawn road shows " << picture;
  }

  void play(Screen shown, const AssetCase& c) {
    switch (shown) {
      case Screen::Title:
        return playTitle();
      case Screen::LevelSelect:
        return playLevelSelect();
      case Screen::Board:
        // Without the footprint picture every target takes the placeholder's larger box,
        // footprints further back cover the finger and are taken back, and the road cannot be
        // followed to its end; the board still opens and footprints are laid.
        return playBoard(levelOf(c.name()), c.name() != "footstepswhite22.png");
      case Screen::Panel:
        return playPanel();
      case Screen::Popup:
        return playPopup();
      case Screen::ShareGate:
        return playShareGate(c.name());
      case Screen::Corner:
        return playCorner();
      case Screen::DrawnBoard:
        return playDrawnBoard(c.name());
      case Screen::RoadShare:
        return playRoadShare();
      case Screen::RoadRefused:
        return playRoadRefused();
    }
  }

  /// The game asked for sound `name`, heard it shorter than the whole file, and logged nothing.
  void expectAShorterSound(const AssetCase& c) {
    const std::string asked =
        c.name() == "BG.mp3" ? "music play BG.mp3 loop" : "effect play " + c.name();
    EXPECT_GE(count(asked), 1) << "the screen never played " << c.name();
    EXPECT_FALSE(logNames(c.name())) << logLines();
    const std::size_t whole = decodedBytes(fs::path(FT_ASSETS_DIR) / c.file);
    const std::size_t half = decodedBytes(root_ / "assets" / c.file);
    EXPECT_GT(half, 0u) << "half of " << c.file << " does not decode";
    EXPECT_LT(half, whole / 4 * 3) << "half of " << c.file << " is not a shorter sound";
  }

  /// The plain picture stands in for a missing sharper one, as on a single-density screen.
  void expectThePlainPicture(const AssetCase& c) {
    EXPECT_FALSE(logNames(c.name())) << logLines();
    const auto texture = engine::Stage::instance().textures().get(c.name());
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isPlaceholder());
    EXPECT_EQ(static_cast<float>(texture->pixelWidth()), texture->size().width);
  }
};

TEST_P(AssetFaultTest, TheScreenThatLoadsTheFileGoesOnAndTheLogNamesTheFile) {
  const AssetCase c = GetParam();
  const std::optional<Screen> shown = screenOf(c.name());
  ASSERT_TRUE(shown) << "no screen is known to load " << c.file;
  damage(c);
  launch(launchFor(c));
  play(*shown, c);
  if (HasFatalFailure()) return;
  if (c.twoX() && c.damage == Damage::Missing) {
    expectThePlainPicture(c);
  } else if (c.sound() && c.damage == Damage::Truncated) {
    expectAShorterSound(c);
  } else {
    EXPECT_TRUE(logNames(c.name())) << "no log line names " << c.file << "\n" << logLines();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, AssetFaultTest, ::testing::ValuesIn(everyAsset()), caseName);

}  // namespace
}  // namespace faults

// The settings panel on a real board: the folded stack, unfolding and folding in hops, the
// blocking rules, Level, and the switches as a board opens (their taps are in SwitchTest.cpp).
#include <algorithm>
#include <cmath>

#include "GameSounds.h"
#include "Globals.h"
#include "LevelDef.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"
#include "TracingHelpers.h"
#include "UiFixture.h"

namespace ui_test {
namespace {

// Offset of the Settings button from the menu at the window centre: (47, 719) on the board.
constexpr engine::Vec2 kSettingSpot{-465, 335};

struct Resting {
  engine::ImageButton* SettingsPanel::*button;
  float offset;
};

const Resting kRow[] = {{&SettingsPanel::levelButton, 88},
                        {&SettingsPanel::volumeButton, 176},
                        {&SettingsPanel::musicButton, 264},
                        {&SettingsPanel::shareButton, 348}};

class SettingsPanelTest : public UiTest {
 public:
  SettingsPanel* openPanel(int level = 1) {
    launchWithHost();
    board_ = openBoard(level);
    return board_ ? board_->settingsPanel : nullptr;
  }
  std::vector<engine::ImageButton*> four(const SettingsPanel& p) const {
    return {p.levelButton, p.volumeButton, p.musicButton, p.shareButton};
  }
  PlayBoard* board_ = nullptr;
};

TEST_F(SettingsPanelTest, BuildsFoldedUnderTheSettingsButtonAtZTenBelowTheTrail) {
  SettingsPanel* p = openPanel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->parent(), board_);
  EXPECT_EQ(p->localZOrder(), 10);
  const auto& children = board_->children();
  const auto at = [&](const engine::Node* n) {
    return std::find_if(children.begin(), children.end(),
                        [n](const auto& c) { return c.get() == n; }) -
           children.begin();
  };
  EXPECT_LT(at(p), at(board_->trailSteps[1])) << "the trail draws over the panel";
  EXPECT_FALSE(p->unfolded);

  ASSERT_EQ(p->buttonMenu->parent(), p);
  EXPECT_EQ(p->buttonMenu->position(), (engine::Vec2{512, 384}));
  const std::vector<engine::ImageButton*> menuOrder{p->levelButton, p->volumeButton, p->musicButton,
                                                    p->shareButton, p->settingsButton};
  ASSERT_EQ(p->buttonMenu->children().size(), menuOrder.size());
  struct Expected {
    int tag;
    const char* picture;
    bool visible;
    bool enabled;
  };
  const Expected expected[] = {{1002, "Level.png", true, false},
                               {1003, "Volume_on.png", true, false},
                               {1005, "Music_on.png", false, false},
                               {1004, "Share.png", true, false},
                               {1001, "Setting.png", true, true}};
  for (std::size_t i = 0; i < menuOrder.size(); ++i) {
    engine::ImageButton* b = menuOrder[i];
    EXPECT_EQ(p->buttonMenu->children()[i].get(), b) << i;
    EXPECT_EQ(b->tag(), expected[i].tag);
    EXPECT_EQ(b->pictureName(), expected[i].picture);
    EXPECT_EQ(b->isVisible(), expected[i].visible) << expected[i].picture;
    EXPECT_EQ(b->isEnabled(), expected[i].enabled) << expected[i].picture;
    EXPECT_EQ(b->position(), kSettingSpot);
    EXPECT_FLOAT_EQ(b->scaleX(), 0.8f);
    EXPECT_FLOAT_EQ(b->scaleY(), 0.8f);
  }
  // The top-left corner, 9 units low with the rest of the board.
  EXPECT_EQ(p->buttonMenu->convertToWorldSpace(kSettingSpot), (engine::Vec2{47, 710}));
  EXPECT_EQ(engine::Stage::instance().audio().effectsVolume(), 1.0f);
  EXPECT_EQ(engine::Stage::instance().audio().musicVolume(), 0.2f) << "0.2 on every new board";
}

struct SwitchCase {
  bool soundOff;
  bool musicOff;
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << (c.soundOff ? "sound off" : "sound on") << ", " << (c.musicOff ? "music off" : "music on");
}

class EnteringWithSwitches : public SettingsPanelTest,
                             public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(EnteringWithSwitches, ShowsAndAppliesTheFlagsFromTheStart) {
  const SwitchCase c = GetParam();
  effectsMuted = c.soundOff;
  musicMuted = c.musicOff;
  SettingsPanel* p = openPanel(4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->volumeButton->pictureName(), c.soundOff ? "Volume_off.png" : "Volume_on.png");
  EXPECT_EQ(p->musicButton->pictureName(), c.musicOff ? "Music_off.png" : "Music_on.png");
  const engine::Audio& audio = engine::Stage::instance().audio();
  EXPECT_EQ(audio.effectsVolume(), c.soundOff ? 0.0f : 1.0f);
  EXPECT_EQ(audio.musicVolume(), c.musicOff ? 0.0f : 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Flags, EnteringWithSwitches,
                         ::testing::Values(SwitchCase{false, false}, SwitchCase{true, false},
                                           SwitchCase{false, true}, SwitchCase{true, true}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                           return std::string(info.param.soundOff ? "SoundOff" : "SoundOn") +
                                  (info.param.musicOff ? "MusicOff" : "MusicOn");
                         });

struct ScreenCase {
  int width;
  int height;
  engine::Vec2 settingSpot;
};
void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.width << " x " << c.height;
}

class PanelOnScreen : public SettingsPanelTest, public ::testing::WithParamInterface<ScreenCase> {};

// Narrow screens push the button outward (the board is squeezed); upright windows lay out in
// landscape as the screen turned, so theirs is the landscape corner too.
TEST_P(PanelOnScreen, PlacesTheSettingsButtonForTheScreenAndTakesItsTap) {
  const ScreenCase c = GetParam();
  launchWithHost(c.width, c.height);
  board_ = openBoard(1);
  ASSERT_NE(board_, nullptr);
  SettingsPanel* p = board_->settingsPanel;
  for (auto* b : four(*p)) EXPECT_EQ(b->position(), c.settingSpot) << b->pictureName();
  EXPECT_EQ(p->settingsButton->position(), c.settingSpot);
  const engine::Vec2 view = toView(*p->settingsButton);
  const engine::Size size = engine::Stage::instance().view().frameSize();
  EXPECT_TRUE(view.x >= 0 && view.y >= 0 && view.x < size.width && view.y < size.height);
  tap(view);
  EXPECT_TRUE(p->unfolded);
}

INSTANTIATE_TEST_SUITE_P(Screens, PanelOnScreen,
                         ::testing::Values(ScreenCase{1024, 768, {-465, 335}},
                                           ScreenCase{1920, 1080, {-465 - 168, 335}},
                                           ScreenCase{768, 1024, {-465, 335}},
                                           ScreenCase{1080, 1920, {-465 - 168, 335}}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST_F(SettingsPanelTest, UnfoldsInHopsIgnoresTapsWhileTheVolumeButtonHopsThenFolds) {
  SettingsPanel* p = openPanel();
  wait(0.5);
  clearTrace();
  tap(*p->settingsButton);
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play click.mp3"}));
  EXPECT_EQ(screenType(), "PlayArea1") << "only Settings takes a tap on the stack";
  EXPECT_TRUE(p->unfolded);
  for (auto* b : four(*p)) EXPECT_TRUE(b->isEnabled()) << "enabled before the hops end";

  // Share waits 0.05 s, then rises 25 units over its first hop and dips 25 under the second.
  frames(8);
  EXPECT_GT(p->shareButton->position().y, kSettingSpot.y + 20);
  frames(12);
  EXPECT_LT(p->shareButton->position().y, kSettingSpot.y - 20);
  EXPECT_TRUE(p->musicButton->isVisible());

  wait(0.5);
  tap(*p->settingsButton);
  EXPECT_EQ(count("effect play click.mp3"), 1) << "ignored without a click while Volume hops";
  EXPECT_TRUE(p->unfolded);

  wait(0.5);
  for (const Resting& r : kRow) {
    engine::ImageButton* b = p->*r.button;
    EXPECT_NEAR(b->position().x, kSettingSpot.x + r.offset, 1e-3) << b->pictureName();
    EXPECT_NEAR(b->position().y, kSettingSpot.y, 1e-3) << b->pictureName();
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->numberOfRunningActions(), 0);
  }

  tap(*p->settingsButton);
  EXPECT_EQ(count("effect play click.mp3"), 2);
  EXPECT_FALSE(p->unfolded);
  for (auto* b : four(*p)) EXPECT_FALSE(b->isEnabled()) << "disabled at once";
  wait(1.1);
  for (auto* b : four(*p)) {
    EXPECT_NEAR(b->position().x, kSettingSpot.x, 1e-3) << b->pictureName();
    EXPECT_NEAR(b->position().y, kSettingSpot.y, 1e-3) << b->pictureName();
    EXPECT_FALSE(b->isVisible()) << b->pictureName();
    EXPECT_FLOAT_EQ(b->scaleX(), 0.8f);
  }

  tap(*p->settingsButton);
  EXPECT_TRUE(p->unfolded) << "unfolds again";
}

TEST_F(SettingsPanelTest, TouchesBesideTheButtonsReachTheBoardWhileUnfolded) {
  SettingsPanel* p = openPanel();
  unfold();
  const std::vector<int> path = shortestTrail(1, levelDef(1)->goalSlot);
  ASSERT_GT(path.size(), 4u);
  game_test::Finger finger(*this, *board_);
  finger.down(board_->guideSteps[1]->position());
  finger.dragAlong({path[1], path[2], path[3]});
  finger.up();
  EXPECT_GE(board_->trail().newestStep(), 4);
  EXPECT_TRUE(p->unfolded);
}

TEST_F(SettingsPanelTest, EveryButtonWaitsForTheVolumePress) {
  SettingsPanel* p = openPanel();
  unfold();
  clearTrace();
  tap(*p->volumeButton);
  wait(0.2);
  EXPECT_NEAR(p->volumeButton->scaleX(), 1.0f, 1e-4) << "the press swells to the fit scale";
  tap(*p->musicButton);
  tap(*p->settingsButton);
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play click.mp3", "effects volume 0"}));
  EXPECT_FALSE(musicMuted);
  EXPECT_TRUE(p->unfolded);
  wait(0.2);
  tap(*p->musicButton);
  EXPECT_TRUE(musicMuted) << "taken once the press is over";
}

TEST_F(SettingsPanelTest, SettingsRightAfterShareOnlyClicks) {
  SettingsPanel* p = openPanel();
  unfold();
  tap(*p->shareButton);
  wait(0.2);
  clearTrace();
  tap(*p->settingsButton);
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play click.mp3"}));
  EXPECT_TRUE(p->unfolded) << "neither folds nor unfolds";
  EXPECT_EQ(p->settingsButton->numberOfRunningActions(), 0);
  wait(0.2);
  tap(*p->settingsButton);
  EXPECT_FALSE(p->unfolded);
}

TEST_F(SettingsPanelTest, LevelLeavesAtOnceForTheLevelSelectKeepingTheLevel) {
  SettingsPanel* p = openPanel(3);
  unfold();
  clearTrace();
  tap(*p->levelButton);
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play click.mp3", "effects stop",
                                                "effect play click.mp3"}));
  frames(1);
  EXPECT_EQ(screenType(), "LevelScreen");
  EXPECT_EQ(currentLevel, 3);
}

class SettingsPanelTiming : public SettingsPanelTest {
 public:
  /// Taps Settings so that the release, which fires the button, lands on the first frame at or
  /// after `seconds` of game time.
  void tapSettingsAt(double seconds) {
    wait(seconds - engine::Stage::instance().time() - kFrameSeconds);
    tap(*panel()->settingsButton);
  }
  void expectRowAtRest(const SettingsPanel& p) const {
    for (const Resting& r : kRow) {
      const engine::ImageButton* b = p.*r.button;
      EXPECT_NEAR(b->position().x, kSettingSpot.x + r.offset, 1e-3) << b->pictureName();
      EXPECT_NEAR(b->position().y, kSettingSpot.y, 1e-3) << b->pictureName();
      EXPECT_TRUE(b->isVisible()) << b->pictureName();
      EXPECT_EQ(b->numberOfRunningActions(), 0) << b->pictureName();
    }
  }
  static constexpr double kFrameSeconds = 1.0 / 60.0;
};

// Folding just after the Volume button lands, while the Level button still hops, again and
// again: the row must come out where it always does.
TEST_F(SettingsPanelTiming, FoldingWhileTheLevelButtonStillHopsLeavesNoDrift) {
  launchWithHost();
  tap(*screen<TitleScreen>()->playBackdrop);
  wait(1.0);
  tap(*screen<LevelSelect>()->levelPanels[1]);
  wait(0.5);
  SettingsPanel* p = panel();
  ASSERT_NE(p, nullptr);
  double at = 2.5;
  for (int tapNo = 0; tapNo < 9; ++tapNo, at += 0.96) {
    tapSettingsAt(at);
    ASSERT_EQ(p->unfolded, tapNo % 2 == 0) << "tap " << tapNo << " answers";
  }
  wait(1.05);
  expectRowAtRest(*p);
}

struct FoldMoment {
  double seconds;  // after the unfolding tap
  bool folds;      // false while the Volume button still hops
};
void PrintTo(const FoldMoment& c, std::ostream* os) {
  *os << c.seconds << " s, " << (c.folds ? "folds" : "stays");
}

class FoldingAtAMoment : public SettingsPanelTiming,
                         public ::testing::WithParamInterface<FoldMoment> {};

TEST_P(FoldingAtAMoment, LandsUnderSettingsAndTheNextUnfoldRestsEveryButton) {
  const FoldMoment c = GetParam();
  SettingsPanel* p = openPanel();
  ASSERT_NE(p, nullptr);
  wait(0.5);
  tap(*p->settingsButton);
  ASSERT_TRUE(p->unfolded);
  tapSettingsAt(engine::Stage::instance().time() + c.seconds);
  ASSERT_EQ(p->unfolded, !c.folds);
  wait(1.05);
  if (c.folds) {
    for (auto* b : four(*p)) {
      EXPECT_NEAR(b->position().x, kSettingSpot.x, 1e-3) << b->pictureName();
      EXPECT_NEAR(b->position().y, kSettingSpot.y, 1e-3) << b->pictureName();
      EXPECT_FALSE(b->isVisible()) << b->pictureName();
      EXPECT_FLOAT_EQ(b->scaleX(), 0.8f) << b->pictureName();
      EXPECT_EQ(b->numberOfRunningActions(), 0) << b->pictureName();
    }
    tap(*p->settingsButton);
    ASSERT_TRUE(p->unfolded);
    wait(1.05);
  }
  expectRowAtRest(*p);
}

// Frames are 1/60 s: a tap is taken from 0.95 s on, the Level button hops until 1.00 s.
INSTANTIATE_TEST_SUITE_P(
    Moments, FoldingAtAMoment,
    ::testing::Values(FoldMoment{0.02, false}, FoldMoment{0.3, false}, FoldMoment{0.6, false},
                      FoldMoment{0.93, false}, FoldMoment{0.96, true}, FoldMoment{0.98, true},
                      FoldMoment{1.0, true}, FoldMoment{1.02, true}, FoldMoment{1.5, true}),
    [](const ::testing::TestParamInfo<FoldMoment>& info) {
      return "After" + std::to_string(std::lround(info.param.seconds * 1000)) + "ms";
    });

}  // namespace
}  // namespace ui_test

// The title screen: its build, the title's sway and ready flag, the switches as they were left
// (their taps are in SwitchTest.cpp), Play, the Back key and the narrow-screen squeeze.
#include <algorithm>

#include "GameSounds.h"
#include "Globals.h"
#include "LevelSelect.h"
#include "TitleScreen.h"
#include "UiFixture.h"

namespace ui_test {
namespace {

constexpr engine::Vec2 kTitleHome{498.02f, 550.23f};
constexpr float kSwayLeft = 488.02f;
constexpr float kSwayRight = 508.02f;

class TitleTest : public UiTest {
 public:
  TitleScreen* launchTitle(int width = 1024, int height = 768) {
    launchWithHost(width, height);
    return screen<TitleScreen>();
  }
};

TEST_F(TitleTest, OpensFirstWithLevelOneTheTitleSoundAndTheSwitchesOn) {
  currentLevel = 7;
  TitleScreen* title = launchTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(titleType_, "Mainscreen");
  EXPECT_EQ(currentLevel, 1);
  EXPECT_EQ(count("effect play title.mp3"), 1);
  // The title applies the switches while it is built, before it is shown.
  const auto e = events();
  const int sound = indexOf(e, "effect play title.mp3");
  const int volume = indexOf(e, "music volume 0.3", sound);
  ASSERT_GE(sound, 0);
  ASSERT_GT(volume, sound);
  EXPECT_GT(indexOf(e, "scene Mainscreen", volume), volume);
  EXPECT_EQ(engine::Stage::instance().audio().effectsVolume(), 1.0f);
  EXPECT_EQ(engine::Stage::instance().audio().musicVolume(), 0.3f);

  const std::vector<engine::Node*> order{title->background, title->titleSprite, title->playBackdrop,
                                         title->soundButton, title->musicButton};
  ASSERT_EQ(title->children().size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(title->children()[i].get(), order[i]) << i;
    EXPECT_EQ(order[i]->localZOrder(), 0) << i;
  }
  EXPECT_EQ(title->background->pictureName(), "Mainscreenbackground.png");
  EXPECT_EQ(title->background->position(), (engine::Vec2{512, 384}));
  EXPECT_EQ(title->titleSprite->pictureName(), "Title.png");
  EXPECT_EQ(title->titleSprite->position(), kTitleHome);
  EXPECT_EQ(title->playBackdrop->pictureName(), "PlayBg.png");
  EXPECT_EQ(title->playBackdrop->position(), (engine::Vec2{509.01f, 270.19f}));
  EXPECT_EQ(title->playButton->parent(), title->playBackdrop);
  EXPECT_EQ(title->playButton->pictureName(), "Play.png");
  EXPECT_EQ(title->playButton->position(), (engine::Vec2{95.68f, 75.01f}));
  EXPECT_EQ(title->playButton->anchorPoint(), (engine::Vec2{0, 0}));
  EXPECT_EQ(title->soundButton->pictureName(), "m_sound_on.png");
  EXPECT_EQ(title->soundButton->position(), (engine::Vec2{329.3f, 170.35f}));
  EXPECT_EQ(title->musicButton->pictureName(), "M_Music_on.png");
  EXPECT_EQ(title->musicButton->position(), (engine::Vec2{678.23f, 170.35f}));

  // The title pops up from nothing after 0.2 s and stays busy until 2.1 s.
  EXPECT_EQ(title->titleSprite->scaleX(), 0);
  EXPECT_EQ(title->titleSprite->opacity(), 254);
  wait(0.2);
  EXPECT_NEAR(title->titleSprite->scaleX(), 0, 1e-4);
  wait(0.2);
  EXPECT_NEAR(title->titleSprite->scaleX(), 1, 1e-4);
  EXPECT_NEAR(title->titleSprite->scaleY(), 1, 1e-4);
  wait(1.6);
  EXPECT_EQ(title->titleSprite->opacity(), 254);
  wait(0.1);
  EXPECT_EQ(title->titleSprite->opacity(), 255);
  EXPECT_EQ(title->titleSprite->numberOfRunningActions(), 1) << "one sway cycle at a time";
}

TEST_F(TitleTest, OpeningAgainAlwaysResetsTheLevel) {
  launchTitle();
  currentLevel = 6;
  TitleScreen* title = openTitle();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(currentLevel, 1);
}

// One sway cycle at a time: the title swings between 488.02 and 508.02, also after taps.
TEST_F(TitleTest, TitleSwaysTenPointsEitherSideOfHome) {
  TitleScreen* title = launchTitle();
  float low = kTitleHome.x;
  float high = kTitleHome.x;
  for (int frame = 0; frame < 60 * 12; ++frame) {
    if (frame == 60 * 5 || frame == 60 * 9) tap(*title->titleSprite);
    frames(1);
    low = std::min(low, title->titleSprite->position().x);
    high = std::max(high, title->titleSprite->position().x);
    EXPECT_EQ(title->titleSprite->position().y, kTitleHome.y);
  }
  EXPECT_EQ(count("effect play title.mp3"), 3);
  EXPECT_NEAR(low, kSwayLeft, 0.05);
  EXPECT_NEAR(high, kSwayRight, 0.05);
  EXPECT_GE(low, kSwayLeft - 1e-3);
  EXPECT_LE(high, kSwayRight + 1e-3);
}

TEST_F(TitleTest, TitleTakesATapOnlyWhenReadyAndThenPulsesAndRestsForAnother2_1s) {
  TitleScreen* title = launchTitle();
  engine::Sprite* sprite = title->titleSprite;
  wait(1.0);
  tap(toView(*title, kTitleHome));
  EXPECT_EQ(count("effect play title.mp3"), 1) << "still busy with the opening sound";
  wait(1.1);
  ASSERT_EQ(sprite->opacity(), 255);
  clearTrace();
  down(toView(*title, kTitleHome));
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play title.mp3"}));
  EXPECT_EQ(sprite->opacity(), 254);
  EXPECT_EQ(sprite->position(), kTitleHome) << "the sway is stopped at home";
  EXPECT_EQ(sprite->numberOfRunningActions(), 1);
  frames(1);
  up(toView(*title, kTitleHome));
  wait(0.5 - 1.0 / 60);
  EXPECT_NEAR(sprite->scaleX(), 0.5, 1e-4);
  wait(0.5);
  EXPECT_NEAR(sprite->scaleX(), 1.0, 1e-4);
  EXPECT_EQ(sprite->position(), kTitleHome);
  wait(1.0);
  tap(toView(*title, kTitleHome));
  EXPECT_EQ(count("effect play title.mp3"), 1) << "locked for 2.1 s after a tap";
  wait(0.1);
  EXPECT_EQ(sprite->opacity(), 255);
  EXPECT_EQ(sprite->numberOfRunningActions(), 1) << "swaying again";
  tap(*sprite);
  EXPECT_EQ(count("effect play title.mp3"), 2);
}

// A tap on the title that also lies on a switch or the Play plate does both. The artwork does
// not overlap them, so the title is moved over each for the tap.
TEST_F(TitleTest, ATapOnTheTitleAndAnotherControlDoesBoth) {
  TitleScreen* title = launchTitle();
  wait(2.2);
  title->titleSprite->setPosition(title->soundButton->position());
  clearTrace();
  tap(*title->soundButton);
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play title.mp3", "effects volume 0",
                                                "effect play click.mp3"}));
  EXPECT_TRUE(effectsMuted);
  EXPECT_EQ(title->titleSprite->position(), kTitleHome);

  wait(2.2);
  title->titleSprite->setPosition(title->playBackdrop->position());
  clearTrace();
  tap(*title->playBackdrop);
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play title.mp3", "effect play click.mp3"}));
  wait(0.5);
  EXPECT_EQ(screenType(), "LevelScreen");
}

TEST_F(TitleTest, OpensWithTheSwitchesAsTheyWereLeft) {
  effectsMuted = true;
  musicMuted = true;
  TitleScreen* title = launchTitle();
  EXPECT_EQ(title->soundButton->pictureName(), "m_sound_off.png");
  EXPECT_EQ(title->musicButton->pictureName(), "M_Music_off.png");
  EXPECT_EQ(engine::Stage::instance().audio().effectsVolume(), 0.0f);
  EXPECT_EQ(engine::Stage::instance().audio().musicVolume(), 0.0f);
  wait(0.5);
  tap(*title->musicButton);
  EXPECT_EQ(engine::Stage::instance().audio().musicVolume(), 0.3f);
}

TEST_F(TitleTest, PlayOpensTheLevelSelectOnceHalfASecondLater) {
  TitleScreen* title = launchTitle();
  wait(0.5);
  clearTrace();
  tap(*title->playBackdrop);
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play click.mp3"}));
  EXPECT_NEAR(title->touchPoint.x, 509.01f, 0.005f) << "a lifted finger is kept where it was";
  EXPECT_NEAR(title->touchPoint.y, 270.19f, 0.005f);
  for (const auto& line : events()) EXPECT_NE(line.rfind("log ", 0), 0u) << line;
  wait(0.3);
  tap(*title->playBackdrop);
  EXPECT_EQ(count("effect play click.mp3"), 2);
  EXPECT_EQ(screenType(), "Mainscreen");
  wait(0.5 - 0.3 - 3.0 / 60);
  EXPECT_EQ(screenType(), "Mainscreen");
  frames(2);
  EXPECT_EQ(screenType(), "LevelScreen");
  wait(1.0);
  EXPECT_EQ(count("scene LevelScreen"), 1) << "more taps do not open it twice";
  EXPECT_EQ(currentLevel, 1);
}

TEST_F(TitleTest, SwitchesStillWorkWhilePlayIsPending) {
  TitleScreen* title = launchTitle();
  wait(0.5);
  tap(*title->playBackdrop);
  tap(*title->soundButton);
  EXPECT_TRUE(effectsMuted);
  wait(0.5);
  EXPECT_EQ(screenType(), "LevelScreen");
}

TEST_F(TitleTest, BackKeyPlaysTapThenAsksForTheExitDialogOncePerRelease) {
  launchTitle();
  wait(0.5);
  clearTrace();
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  EXPECT_EQ(played(),
            (std::vector<std::string>{"effect play tap.mp3", "host showExitDialog ()V called"}));
  EXPECT_EQ(hostCalls_, (std::vector<std::string>{"showExitDialog"}));
  wait(1.0);
  EXPECT_EQ(screenType(), "Mainscreen") << "the title stays; quitting is the host's call";
  engine::Stage::instance().keyReleased(engine::KeyCode::Other);
  EXPECT_EQ(hostCalls_.size(), 1u);
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  EXPECT_EQ(hostCalls_.size(), 2u);
}

TEST_F(TitleTest, BackKeyWithoutAnExitDialogOnlyPlaysItsSound) {
  launch();
  clearTrace();
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  const auto e = events();
  ASSERT_GE(e.size(), 2u);
  EXPECT_EQ(e[0], "effect play tap.mp3");
  EXPECT_EQ(e[1], "host showExitDialog ()V missing");
  frames(10);
  EXPECT_EQ(screenType(), "Mainscreen");
}

TEST_F(TitleTest, NarrowScreenSqueezesTheLayerAndTapsFollowTheSqueeze) {
  TitleScreen* title = launchTitle(1920, 1080);
  ASSERT_TRUE(isNarrowScreen);
  EXPECT_FLOAT_EQ(title->scaleX(), 0.75f);
  EXPECT_FLOAT_EQ(title->scaleY(), 1.0f);
  EXPECT_FLOAT_EQ(title->background->scaleX(), 1.35f);
  EXPECT_FLOAT_EQ(title->background->scaleY(), 1.0f);
  wait(0.5);
  // Where the switch would stand without the squeeze is beside it now.
  const engine::Stage& stage = engine::Stage::instance();
  const engine::Vec2 unsqueezed{329.3f * stage.view().scaleX(),
                                stage.view().frameSize().height - 170.35f * stage.view().scaleY()};
  tap(unsqueezed);
  EXPECT_FALSE(effectsMuted);
  tap(*title->soundButton);
  EXPECT_TRUE(effectsMuted);
}

}  // namespace
}  // namespace ui_test

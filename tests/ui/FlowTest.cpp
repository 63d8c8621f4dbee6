// Whole games as a child plays them: from the title through the level select and the boards to
// the last level and home again, and the Back key on every screen.
#include "GameSounds.h"
#include "Globals.h"
#include "LevelCompletePopup.h"
#include "LevelDef.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"
#include "TracingHelpers.h"
#include "UiFixture.h"

namespace ui_test {
namespace {

class FlowTest : public UiTest {
 public:
  /// Drags a finger from the first footprint along a chain of guide points to the goal.
  void traceToTheGoal(PlayBoard& board) {
    const int goal = levelDef(currentLevel)->goalSlot;
    const std::vector<int> path = shortestTrail(currentLevel, goal);
    ASSERT_FALSE(path.empty());
    game_test::Finger finger(*this, board);
    finger.down(board.guideSteps[1]->position());
    for (std::size_t k = 1; k < path.size() && !board.levelComplete; ++k) {
      finger.dragTo(board.guideSteps[path[k]]->position(), [&] { return board.levelComplete; });
    }
    finger.up();
    ASSERT_TRUE(board.levelComplete) << "level " << currentLevel;
  }

  /// Traces the running board and waits for its popup.
  LevelCompletePopup* finishLevel() {
    PlayBoard* board = screen<PlayBoard>();
    if (!board) return nullptr;
    traceToTheGoal(*board);
    wait(3.0);
    return popupOf(*board);
  }
};

TEST_F(FlowTest, FromTheTitleToLevelTenAndHomeAgain) {
  launchWithHost();
  TitleScreen* title = screen<TitleScreen>();
  ASSERT_NE(title, nullptr);
  wait(0.5);
  tap(*title->playBackdrop);
  wait(0.5);
  LevelSelect* levels = screen<LevelSelect>();
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(currentLevel, 1);

  for (int page = 2; page <= 5; ++page) {
    wait(0.5);
    tap(*levels->nextButton);
    EXPECT_EQ(currentLevel, page);
  }
  wait(0.6);
  EXPECT_NEAR(levels->levelPanels[5]->position().x, 512, 1e-3);
  tap(*levels->levelPanels[5]);
  wait(0.5);
  ASSERT_EQ(screenType(), "PlayArea1");
  EXPECT_EQ(screen<PlayBoard>()->road->pictureName(), "Level5road.png");
  EXPECT_NE(panel(), nullptr);

  for (int level = 5; level < 10; ++level) {
    ASSERT_EQ(currentLevel, level);
    LevelCompletePopup* popup = finishLevel();
    ASSERT_NE(popup, nullptr) << "level " << level;
    EXPECT_GT(popup->nextButton->scaleX(), 0);
    tap(*popup->nextButton);
    wait(0.5);
    ASSERT_EQ(screenType(), "PlayArea1");
    EXPECT_EQ(screen<PlayBoard>()->road->pictureName(),
              "Level" + std::to_string(level + 1) + "road.png");
  }

  ASSERT_EQ(currentLevel, 10);
  LevelCompletePopup* last = finishLevel();
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->nextButton->scaleX(), 0) << "no Next after the last level";
  clearTrace();
  tap(toView(*last->nextButton));
  wait(0.6);
  EXPECT_EQ(count("effect play click.mp3"), 0) << "nothing stands where Next was";
  EXPECT_EQ(currentLevel, 10);
  EXPECT_EQ(screen<PlayBoard>()->road->pictureName(), "Level10road.png");

  tap(*last->levelButton);
  wait(0.5);
  levels = screen<LevelSelect>();
  ASSERT_NE(levels, nullptr);
  wait(0.5);
  EXPECT_NEAR(levels->levelPanels[10]->position().x, 512, 1e-3);
  EXPECT_EQ(levels->nextButton->opacity(), 255) << "the corner's page follows level 10";
  tap(*levels->homeButton);
  wait(0.4);
  ASSERT_EQ(screenType(), "Mainscreen");
  EXPECT_EQ(currentLevel, 1);

  std::vector<std::string> scenes;
  for (const auto& e : events()) {
    if (e.rfind("scene ", 0) == 0) scenes.push_back(e);
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"scene LevelScreen", "scene Mainscreen"}));
}

TEST_F(FlowTest, BackKeyOnEveryScreen) {
  launchWithHost();
  engine::Stage& stage = engine::Stage::instance();
  clearTrace();
  stage.keyReleased(engine::KeyCode::Back);
  frames(1);
  EXPECT_EQ(played(),
            (std::vector<std::string>{"effect play tap.mp3", "host showExitDialog ()V called"}));
  EXPECT_EQ(screenType(), "Mainscreen");

  tap(*screen<TitleScreen>()->playBackdrop);
  wait(0.5);
  ASSERT_EQ(screenType(), "LevelScreen");
  currentLevel = 4;
  clearTrace();
  stage.keyReleased(engine::KeyCode::Back);
  ASSERT_FALSE(played().empty());
  EXPECT_EQ(played().front(), "effect play click.mp3");
  frames(1);
  EXPECT_EQ(screenType(), "Mainscreen") << "at once";
  EXPECT_EQ(currentLevel, 1);

  // Back on a level select that is already leaving for a board still goes home.
  tap(*screen<TitleScreen>()->playBackdrop);
  wait(0.5);
  tap(*screen<LevelSelect>()->levelPanels[1]);
  stage.keyReleased(engine::KeyCode::Back);
  frames(1);
  EXPECT_EQ(screenType(), "Mainscreen");
  wait(1.0);
  EXPECT_EQ(screenType(), "Mainscreen") << "the pending board left with its screen";

  tap(*screen<TitleScreen>()->playBackdrop);
  wait(0.5);
  wait(0.5);
  tap(*screen<LevelSelect>()->levelPanels[1]);
  wait(0.5);
  ASSERT_EQ(screenType(), "PlayArea1");
  clearTrace();
  stage.keyReleased(engine::KeyCode::Back);
  EXPECT_EQ(played(), (std::vector<std::string>{"effect play click.mp3"}));
  frames(1);
  EXPECT_EQ(screenType(), "LevelScreen");

  // With the popup over the board, Back still belongs to the board beneath.
  wait(0.5);
  tap(*screen<LevelSelect>()->levelPanels[1]);
  wait(0.5);
  ASSERT_NE(finishLevel(), nullptr);
  stage.keyReleased(engine::KeyCode::Back);
  frames(1);
  EXPECT_EQ(screenType(), "LevelScreen");
  EXPECT_EQ(hostCalls_, (std::vector<std::string>{"showExitDialog"}));
}

// Sound switched off on the title stays off on the board; music comes on at 0.2 with a board and
// at 0.3 once switched back on there, and the title shows what the panel left.
TEST_F(FlowTest, SwitchesCarryBetweenTheTitleAndTheBoard) {
  launchWithHost();
  wait(0.5);
  tap(*screen<TitleScreen>()->soundButton);
  ASSERT_TRUE(effectsMuted);
  tap(*screen<TitleScreen>()->playBackdrop);
  wait(0.5);
  wait(0.5);
  tap(*screen<LevelSelect>()->levelPanels[1]);
  wait(0.5);
  SettingsPanel* p = panel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->volumeButton->pictureName(), "Volume_off.png");
  const engine::Audio& audio = engine::Stage::instance().audio();
  EXPECT_EQ(audio.effectsVolume(), 0.0f);
  EXPECT_EQ(audio.musicVolume(), 0.2f);
  unfold();
  tap(*p->musicButton);
  EXPECT_EQ(audio.musicVolume(), 0.0f);
  wait(0.4);
  tap(*p->musicButton);
  EXPECT_EQ(audio.musicVolume(), 0.3f);
  wait(0.4);
  tap(*p->volumeButton);
  EXPECT_FALSE(effectsMuted);
  wait(0.4);
  tap(*p->musicButton);
  ASSERT_TRUE(musicMuted);
  wait(0.4);
  tap(*p->levelButton);
  frames(1);
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  frames(1);
  TitleScreen* title = screen<TitleScreen>();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->soundButton->pictureName(), "m_sound_on.png");
  EXPECT_EQ(title->musicButton->pictureName(), "M_Music_off.png");
  EXPECT_EQ(audio.effectsVolume(), 1.0f);
  EXPECT_EQ(audio.musicVolume(), 0.0f);
}

}  // namespace
}  // namespace ui_test

// The level-complete popup over a real board: stars by rating, sounds, buttons and level 10.
#include "GameFixture.h"
#include "Globals.h"
#include "LevelCompletePopup.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "engine/Particles.h"

namespace game_test {
namespace {

LevelCompletePopup* popupOf(const PlayBoard& board) {
  for (const auto& child : board.children()) {
    if (auto* popup = dynamic_cast<LevelCompletePopup*>(child.get())) return popup;
  }
  return nullptr;
}

int sparkles(const LevelCompletePopup& popup) {
  int n = 0;
  for (const auto& child : popup.children())
    n += dynamic_cast<engine::ParticleEmitter*>(child.get()) != nullptr;
  return n;
}

class PopupTest : public GameTest {
 public:
  /// The board of `level` with its popup laid over it for a rating of `stars`.
  LevelCompletePopup* openPopup(int level, int stars) {
    board_ = openBoard(level);
    earnedStars = stars;
    clearTrace();
    board_->showLevelCompletePopup();
    return popupOf(*board_);
  }
  PlayBoard* board_ = nullptr;
};

class RatingPopupTest : public PopupTest, public ::testing::WithParamInterface<int> {};

TEST_P(RatingPopupTest, PopsTheEarnedStarsTogetherWithASparkleEach) {
  const int stars = GetParam();
  launch();
  LevelCompletePopup* popup = openPopup(1, stars);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(events(),
            (std::vector<std::string>{"effect play successstar.mp3", "effect play star.mp3"}));
  EXPECT_EQ(sparkles(*popup), stars);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(popup->stars[k]->scaleX(), 0) << k;
    EXPECT_EQ(popup->stars[k]->localZOrder(), 1);
    EXPECT_EQ(popup->stars[k]->position(), popup->starShadows[k]->position());
  }
  wait(0.2);
  for (int k = 1; k <= 3; ++k)
    EXPECT_NEAR(popup->stars[k]->scaleX(), k <= stars ? 1.1f : 0, 1e-4) << k;
  wait(0.1);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(popup->stars[k]->scaleX(), k <= stars ? 1.0f : 0, 1e-4) << k;
    EXPECT_EQ(popup->stars[k]->numberOfRunningActions(), 0);
  }
  int k = 1;
  for (const auto& child : popup->children()) {
    if (dynamic_cast<engine::ParticleEmitter*>(child.get())) {
      EXPECT_EQ(child->position(), popup->stars[k++]->position());
      EXPECT_EQ(child->localZOrder(), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Stars, RatingPopupTest, ::testing::Values(0, 1, 2, 3));

TEST_F(PopupTest, LaysOutThePanelStarsAndButtons) {
  launch();
  LevelCompletePopup* popup = openPopup(4, 3);
  EXPECT_EQ(popup->background->pictureName(), "Popupbackground.png");
  EXPECT_EQ(popup->background->position(), (engine::Vec2{512, 384}));
  EXPECT_EQ(popup->panel->position(), (engine::Vec2{511, 427.43f}));
  EXPECT_EQ(popup->restartButton->position(), (engine::Vec2{333.79f, 265.2f}));
  EXPECT_EQ(popup->levelButton->position(), (engine::Vec2{511, 265.2f}));
  EXPECT_EQ(popup->nextButton->position(), (engine::Vec2{687.71f, 268.19f}));
  EXPECT_EQ(popup->nextButton->scaleX(), 1);
  EXPECT_EQ(popup->starShadows[1]->position(), (engine::Vec2{315.82f, 464.37f}));
  EXPECT_EQ(popup->starShadows[2]->position(), (engine::Vec2{511, 523.27f}));
  EXPECT_EQ(popup->starShadows[3]->position(), (engine::Vec2{709.68f, 463.37f}));
  EXPECT_EQ(popup->starShadows[2]->pictureName(), "star_shadow_2.png");
  EXPECT_EQ(popup->stars[3]->pictureName(), "Star_3.png");
  // On screen the popup's origin is the screen's: its 9 cancels the board's -9.
  const engine::Vec2 corner = popup->convertToWorldSpace({0, 0});
  EXPECT_EQ(corner, (engine::Vec2{0, 0}));
}

TEST_F(PopupTest, NextFromLevelNineBuildsLevelTenHalfASecondAfterTheTap) {
  launch();
  LevelCompletePopup* popup = openPopup(9, 2);
  wait(0.5);
  clearTrace();
  tap(*popup->nextButton);
  const double tapped = engine::Stage::instance().time() - 1.0 / 60;
  EXPECT_EQ(count("effect play click.mp3"), 1);
  EXPECT_EQ(popup->nextButton->numberOfRunningActions(), 1);
  wait(0.6);
  PlayBoard* next = screen<PlayBoard>();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, board_);
  EXPECT_EQ(currentLevel, 10);
  EXPECT_EQ(next->road->pictureName(), "Level10road.png");
  EXPECT_NEAR(lastTime("scene PlayArea1") - tapped, 0.5, 1.5 / 60);
}

TEST_F(PopupTest, RestartBuildsTheSameLevelAgainAndTheListOpensTheLevelSelect) {
  launch();
  LevelCompletePopup* popup = openPopup(6, 1);
  clearTrace();
  tap(*popup->restartButton);
  tap(*popup->restartButton);  // a second tap does not schedule it twice
  wait(0.6);
  PlayBoard* again = screen<PlayBoard>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, board_);
  EXPECT_EQ(currentLevel, 6);
  EXPECT_EQ(count("scene PlayArea1"), 1);

  board_ = again;
  board_->showLevelCompletePopup();
  tap(*popupOf(*board_)->levelButton);
  wait(0.6);
  EXPECT_NE(screen<LevelSelect>(), nullptr);
  EXPECT_EQ(currentLevel, 6);
}

TEST_F(PopupTest, LevelTenOffersNoNextAndCentresTheOtherTwo) {
  launch();
  LevelCompletePopup* popup = openPopup(10, 3);
  EXPECT_EQ(popup->nextButton->scaleX(), 0);
  EXPECT_EQ(popup->nextButton->scaleY(), 0);
  EXPECT_EQ(popup->restartButton->position(), (engine::Vec2{423.79f, 265.2f}));
  EXPECT_EQ(popup->levelButton->position(), (engine::Vec2{601, 265.2f}));
  clearTrace();
  tap(toView(*popup, {687.71f, 268.19f}));
  tap(toView(*popup, {740, 268.19f}));
  wait(1.0);
  EXPECT_EQ(count("effect play click.mp3"), 0);
  EXPECT_EQ(screen<PlayBoard>(), board_);
  EXPECT_EQ(currentLevel, 10);
}

TEST_F(PopupTest, ClaimsEveryTouchSoTheBoardBeneathHearsNone) {
  launch();
  LevelCompletePopup* popup = openPopup(1, 3);
  const engine::Vec2 before = board_->touchPoint;
  clearTrace();
  const engine::Vec2 beside = toView(*popup, {150, 600});
  down(beside);
  move(beside);
  up(beside);
  EXPECT_EQ(board_->touchPoint, before);
  EXPECT_EQ(board_->trail().newestStep(), 1);
  EXPECT_EQ(count("effect play click.mp3"), 0);
  EXPECT_NEAR(popup->touchPoint.x, 150.0f, 0.005f) << "the touch end is kept in popup coordinates";
  EXPECT_NEAR(popup->touchPoint.y, 600.0f, 0.005f);
  for (const auto& line : events()) EXPECT_NE(line.rfind("log ", 0), 0u) << line;
  wait(1.0);
  EXPECT_EQ(screen<PlayBoard>(), board_);
}

TEST_F(PopupTest, TheSettingsButtonBeneathTakesNoTapWhileThePopupIsShown) {
  launch();
  board_ = openBoard(1);
  SettingsPanel* panel = board_->settingsPanel;
  ASSERT_NE(panel, nullptr);
  tap(*panel->settingsButton);
  ASSERT_TRUE(panel->unfolded) << "the tap lands on the Settings button";
  wait(1.0);
  board_->showLevelCompletePopup();
  ASSERT_NE(popupOf(*board_), nullptr);
  clearTrace();
  tap(*panel->settingsButton);
  wait(1.0);
  EXPECT_TRUE(panel->unfolded);
  EXPECT_EQ(count("effect play click.mp3"), 0);
}

TEST_F(PopupTest, BackKeyLeavesThroughTheBoardForTheLevelSelect) {
  launch();
  openPopup(2, 3);
  clearTrace();
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  frames(1);
  EXPECT_EQ(count("effect play click.mp3"), 1);
  EXPECT_NE(screen<LevelSelect>(), nullptr);
}

TEST_F(PopupTest, NarrowScreenWidensTheBackgroundInsideTheSqueezedBoard) {
  launch(1920, 1080);
  LevelCompletePopup* popup = openPopup(3, 2);
  EXPECT_EQ(popup->background->scaleX(), 1.35f);
  EXPECT_EQ(popup->background->scaleY(), 1.0f);
  tap(*popup->levelButton);
  wait(0.6);
  EXPECT_NE(screen<LevelSelect>(), nullptr) << "buttons are hit in squeezed coordinates";
}

}  // namespace
}  // namespace game_test

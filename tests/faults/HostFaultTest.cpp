// A host that answers none of the methods the game calls: every call is a logged no-op and the
// game carries on through every screen.
#include "DesktopHost.h"
#include "FaultFixture.h"
#include "Globals.h"
#include "LevelCompletePopup.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"

namespace faults {
namespace {

TEST_F(FaultTest, HostWithoutAnyMethodLeavesTheGameRunning) {
  Launch how;
  how.host = std::make_unique<desktop::DesktopHost>();
  launch(std::move(how));
  auto* title = screen<TitleScreen>();
  ASSERT_NE(title, nullptr);
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  frames(2);
  EXPECT_EQ(count("host showExitDialog ()V missing"), 2);
  EXPECT_TRUE(logNames("showExitDialog")) << logLines();
  ASSERT_EQ(screen<TitleScreen>(), title);

  tap(*title->playBackdrop);
  wait(0.6);
  ASSERT_NE(screen<LevelSelect>(), nullptr);
  PlayBoard* board = openBoard(1);
  ASSERT_NE(board, nullptr);
  SettingsPanel& panel = *board->settingsPanel;
  tap(*panel.settingsButton);
  wait(1.0);
  tap(*panel.shareButton);
  wait(0.5);
  EXPECT_EQ(count("picture saved Image_Save.png"), 1) << logLines();
  EXPECT_EQ(count("host ShowShareDailog ()V missing"), 1);
  tap(*panel.settingsButton);
  wait(1.0);
  traceToGoal(*board);
  ASSERT_TRUE(board->levelComplete);
  wait(3.1);
  const LevelCompletePopup* popup = nullptr;
  for (const auto& child : board->children()) {
    if (!popup) popup = dynamic_cast<const LevelCompletePopup*>(child.get());
  }
  ASSERT_NE(popup, nullptr);
  tap(*popup->nextButton);
  wait(0.6);
  ASSERT_NE(screen<PlayBoard>(), nullptr);
  EXPECT_EQ(currentLevel, 2);
}

}  // namespace
}  // namespace faults

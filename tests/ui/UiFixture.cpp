#include "UiFixture.h"

#include <algorithm>
#include <filesystem>

#include "LevelCompletePopup.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"

namespace ui_test {

void UiTest::launchWithHost(int width, int height) {
  engine::Stage::instance().setHostChannel(harness::answeringHost(
      [this] { hostCalls_.push_back("showExitDialog"); },
      [this] {
        hostCalls_.push_back("ShowShareDailog");
        const std::string picture =
            engine::Stage::instance().files().writablePath() + "Image_Save.png";
        pictureAtShare_.push_back(std::filesystem::is_regular_file(picture));
      }));
  launch(width, height);
}

TitleScreen* UiTest::openTitle() {
  engine::Stage::instance().replaceScene(TitleScreen::createScene());
  frames(1);
  return screen<TitleScreen>();
}

SettingsPanel* UiTest::panel() const {
  auto* board = screen<PlayBoard>();
  return board ? board->settingsPanel : nullptr;
}

std::vector<std::string> UiTest::played() const {
  std::vector<std::string> out;
  for (auto& e : events()) {
    if (e.rfind("log ", 0) != 0) out.push_back(e);
  }
  return out;
}

void UiTest::unfold() {
  tap(*panel()->settingsButton);
  wait(1.05);
}

int indexOf(const std::vector<std::string>& events, const std::string& event, int from) {
  const auto begin = events.begin() + std::min<std::size_t>(from, events.size());
  const auto it = std::find(begin, events.end(), event);
  return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

LevelCompletePopup* popupOf(const PlayBoard& board) {
  for (const auto& child : board.children()) {
    if (auto* popup = dynamic_cast<LevelCompletePopup*>(child.get())) return popup;
  }
  return nullptr;
}

}  // namespace ui_test

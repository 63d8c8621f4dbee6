#include "UiFixture.h"

#include <algorithm>
#include <filesystem>

#include "Mainscreen.h"
#include "PlayArea1.h"
#include "Pop_menu.h"
#include "Setting_panel.h"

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

Mainscreen* UiTest::openTitle() {
  engine::Stage::instance().replaceScene(Mainscreen::createScene());
  frames(1);
  return screen<Mainscreen>();
}

Setting_panel* UiTest::panel() const {
  auto* board = screen<PlayArea1>();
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
  tap(*panel()->settingButton);
  wait(1.05);
}

int indexOf(const std::vector<std::string>& events, const std::string& event, int from) {
  const auto begin = events.begin() + std::min<std::size_t>(from, events.size());
  const auto it = std::find(begin, events.end(), event);
  return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

Pop_menu* popupOf(const PlayArea1& board) {
  for (const auto& child : board.children()) {
    if (auto* popup = dynamic_cast<Pop_menu*>(child.get())) return popup;
  }
  return nullptr;
}

}  // namespace ui_test

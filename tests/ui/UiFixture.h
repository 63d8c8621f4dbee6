// The game with a host that answers the two calls the running game makes and records them, plus
// what the title and panel cases share.
#pragma once

#include <string>
#include <vector>

#include "GameFixture.h"

class TitleScreen;
class PlayBoard;
class LevelCompletePopup;
class SettingsPanel;

namespace ui_test {

class UiTest : public game_test::GameTest {
 public:
  /// Launches on a `width` x `height` screen with a host that declares "showExitDialog" and
  /// "ShowShareDailog" on the host activity class.
  void launchWithHost(int width = 1024, int height = 768);
  /// Opens a new title screen in place of the running scene.
  TitleScreen* openTitle();
  /// The settings panel of the running board, or null.
  SettingsPanel* panel() const;
  /// Trace lines without their time stamp, leaving out log lines.
  std::vector<std::string> played() const;
  /// Taps Settings and waits until the row has arrived (just over 1 s).
  void unfold();

  /// The host methods called so far, in order.
  std::vector<std::string> hostCalls_;
  /// For each "ShowShareDailog" call: whether "Image_Save.png" was in the writable folder then.
  std::vector<bool> pictureAtShare_;
};

/// The level-complete popup laid over `board`, or null.
LevelCompletePopup* popupOf(const PlayBoard& board);

/// Position of `event` in `events` at or after `from`, or -1.
int indexOf(const std::vector<std::string>& events, const std::string& event, int from = 0);

}  // namespace ui_test

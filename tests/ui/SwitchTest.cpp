// The sound and music switches of the title screen and of the settings panel: a tap mutes with
// its click and a later tap unmutes; a second tap within the 0.4 s press is ignored, except by the
// panel's music switch (only the Volume press blocks the panel).
#include <ostream>
#include <string>
#include <vector>

#include "GameSounds.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"
#include "UiFixture.h"

namespace ui_test {
namespace {

using Events = std::vector<std::string>;

struct SwitchCase {
  const char* name;
  /// The settings panel of level 1's board, unfolded; else the title screen.
  bool onPanel;
  /// The effects switch; else the music switch.
  bool sound;
  /// A second tap within the press is ignored.
  bool holdsThroughPress;
  /// What the muting tap and the unmuting tap play, in order.
  Events mute;
  Events unmute;
  const char* offPicture;
  const char* onPicture;
  /// The effects or music volume once unmuted.
  float volume;
};

const SwitchCase kSwitches[] = {
    // The title's sound switch mutes before its click, so the click is not heard.
    {"TitleSound",
     false,
     true,
     true,
     {"effects volume 0", "effect play click.mp3"},
     {"effects volume 1", "effect play click.mp3"},
     "m_sound_off.png",
     "m_sound_on.png",
     1.0f},
    {"TitleMusic",
     false,
     false,
     true,
     {"effect play click.mp3", "music volume 0"},
     {"effect play click.mp3", "music volume 0.3"},
     "M_Music_off.png",
     "M_Music_on.png",
     0.3f},
    // The panel's volume switch clicks first; the unmuting click comes before the volume rises,
    // so it is not heard.
    {"PanelVolume",
     true,
     true,
     true,
     {"effect play click.mp3", "effects volume 0"},
     {"effect play click.mp3", "effects volume 1"},
     "Volume_off.png",
     "Volume_on.png",
     1.0f},
    {"PanelMusic",
     true,
     false,
     false,
     {"effect play click.mp3", "music volume 0"},
     {"effect play click.mp3", "music volume 0.3"},
     "Music_off.png",
     "Music_on.png",
     0.3f},
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

class Switches : public UiTest, public ::testing::WithParamInterface<SwitchCase> {
 public:
  /// The switch of the case on its screen, ready to take taps.
  engine::Node* openSwitch(const SwitchCase& c) {
    launchWithHost();
    if (!c.onPanel) {
      TitleScreen* title = screen<TitleScreen>();
      if (!title) return nullptr;
      wait(0.5);
      return c.sound ? title->soundButton : title->musicButton;
    }
    PlayBoard* board = openBoard(1);
    if (!board) return nullptr;
    unfold();
    SettingsPanel* p = board->settingsPanel;
    return c.sound ? p->volumeButton : p->musicButton;
  }
};

TEST_P(Switches, MuteAndComeBackHoldingThroughThePressOrNot) {
  const SwitchCase& c = GetParam();
  engine::Node* button = openSwitch(c);
  ASSERT_NE(button, nullptr);
  bool& muted = c.sound ? effectsMuted : musicMuted;
  const engine::Audio& audio = engine::Stage::instance().audio();
  clearTrace();

  tap(*button);
  EXPECT_EQ(played(), c.mute);
  EXPECT_TRUE(muted);
  EXPECT_EQ(button->pictureName(), c.offPicture);
  EXPECT_EQ(c.sound ? audio.effectsVolume() : audio.musicVolume(), 0.0f);

  wait(0.3);
  tap(*button);
  if (c.holdsThroughPress) {
    EXPECT_TRUE(muted) << "a tap within the 0.4 s press is ignored";
    EXPECT_EQ(played(), c.mute);
    wait(0.1);
    tap(*button);
  }
  EXPECT_FALSE(muted);
  EXPECT_EQ(button->pictureName(), c.onPicture);
  Events both = c.mute;
  both.insert(both.end(), c.unmute.begin(), c.unmute.end());
  EXPECT_EQ(played(), both);
  EXPECT_EQ(c.sound ? audio.effectsVolume() : audio.musicVolume(), c.volume);
}

INSTANTIATE_TEST_SUITE_P(TitleAndPanel, Switches, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ui_test

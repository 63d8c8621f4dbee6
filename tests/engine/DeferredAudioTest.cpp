// Audio held back until the real backend comes (a browser waiting for the first touch): the music
// state and volumes the game set meanwhile are applied in order, effects only while still timely.
#include "engine/DeferredAudio.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/RecordingAudio.h"

namespace enginetest {
namespace {

using Calls = std::vector<std::string>;

class DeferredAudioTest : public StageTest {
 protected:
  engine::RecordingAudio* adoptRecording() {
    auto recording = std::make_unique<engine::RecordingAudio>();
    engine::RecordingAudio* seen = recording.get();
    audio.adopt(std::move(recording));
    return seen;
  }
  engine::DeferredAudio audio;
};

// The title at launch, then the player switches the music off and on and the tab hides and
// shows, all before the first touch; the touch comes seconds later.
TEST_F(DeferredAudioTest, TheLastMusicStateAndVolumesArriveInOrderAndOldEffectsStayUnheard) {
  audio.playMusic("BG.mp3", true);
  audio.setMusicVolume(0.3f);
  audio.playEffect("title.mp3", false, 1, 0, 1);
  audio.setMusicVolume(0);
  audio.setEffectsVolume(0);
  audio.setMusicVolume(0.3f);
  audio.pauseMusic();
  audio.pauseAllEffects();
  audio.resumeMusic();
  audio.resumeAllEffects();
  steps(180);
  audio.playEffect("click.mp3", false, 1, 0, 1);
  steps(6);
  EXPECT_FALSE(audio.adopted());
  engine::RecordingAudio* unlocked = adoptRecording();
  EXPECT_TRUE(audio.adopted());
  EXPECT_EQ(
      unlocked->calls(),
      (Calls{"setMusicVolume 0.3", "setEffectsVolume 0", "playMusic BG.mp3 loop", "pauseAllEffects",
             "resumeAllEffects", "playEffect click.mp3 once pitch 1 pan 0 gain 1"}));
  unlocked->clear();
  EXPECT_NE(audio.playEffect("FootStep.mp3", false, 1, 0, 1), 0);
  audio.pauseMusic();
  EXPECT_EQ(unlocked->calls(),
            (Calls{"playEffect FootStep.mp3 once pitch 1 pan 0 gain 1", "pauseMusic"}));
}

TEST_F(DeferredAudioTest, MusicPausedWhenTheBackendComesStartsPausedAndNoBackendStaysSilent) {
  audio.playMusic("BG.mp3", true);
  audio.pauseMusic();
  EXPECT_EQ(adoptRecording()->calls(), (Calls{"playMusic BG.mp3 loop", "pauseMusic"}));

  engine::DeferredAudio silent;
  silent.playMusic("BG.mp3", true);
  silent.adopt(nullptr);
  EXPECT_TRUE(silent.adopted());
  EXPECT_EQ(silent.playEffect("click.mp3", false, 1, 0, 1), 0);
  silent.adopt(std::make_unique<engine::RecordingAudio>());
  EXPECT_EQ(silent.playEffect("click.mp3", false, 1, 0, 1), 0) << "adopted once only";
}

}  // namespace
}  // namespace enginetest

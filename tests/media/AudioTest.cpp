/*
 * Checks sound playback at two levels. The first tests install a recording backend and compare the
 * calls it receives with the trace, without decoding anything. The MixerTest cases install the
 * real SDL_mixer backend, play a generated tone and ask the mixer itself what its channels and
 * chunks hold. Both kinds share the one Stage, so each test installs its own backend before it
 * plays.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

#include "MediaFixture.h"
#include "engine/RecordingAudio.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace media_test {
namespace {

using engine::Stage;

// The stage's recording backend, installed fresh.
engine::RecordingAudio& installRecording() {
  // The plain pointer is taken before ownership moves to the stage, and the returned reference is
  // good only while this backend stays installed.
  auto backend = std::make_unique<engine::RecordingAudio>();
  auto* recording = backend.get();
  Stage::instance().audio().setBackend(std::move(backend));
  return *recording;
}

TEST_F(MediaTest, AudioCallsReachTheBackendInOrderAndGoToTheTrace) {
  // The files only have to exist: the recording backend does not decode them, so one byte is
  // enough.
  writeAsset("BG.mp3", "x");
  writeAsset("click.mp3", "x");
  engine::RecordingAudio& recording = installRecording();
  engine::Audio& audio = Stage::instance().audio();
  trace_.clear();
  audio.playMusic("BG.mp3", true);
  audio.setMusicVolume(0.3f);
  audio.pauseMusic();
  audio.pauseAllEffects();
  audio.resumeMusic();
  audio.resumeAllEffects();
  // The returned ids count up from 1, since 0 stands for an effect that did not start.
  EXPECT_EQ(audio.playEffect("click.mp3"), 1);
  EXPECT_EQ(audio.playEffect("click.mp3", true, 1.5f, -0.5f, 0.25f), 2);
  EXPECT_EQ(audio.playEffect("click.mp3", false, 10.0f), 3);  // The mixer would clamp it.
  audio.setEffectsVolume(0);
  audio.setMusicVolume(7);  // Out of range: full volume.
  audio.stopAllEffects();
  audio.playMusic("BG.mp3", false);
  audio.stopMusic();

  // The backend receives full paths, while the trace keeps the asset names as the caller gave
  // them. The trace also leaves out an effect's loop, pitch, pan and gain, so only the first list
  // can check those.
  const std::string bg = (assets_ / "BG.mp3").string();
  const std::string click = (assets_ / "click.mp3").string();
  EXPECT_EQ(recording.calls(), (std::vector<std::string>{
                                   "playMusic " + bg + " loop",
                                   "setMusicVolume 0.3",
                                   "pauseMusic",
                                   "pauseAllEffects",
                                   "resumeMusic",
                                   "resumeAllEffects",
                                   "playEffect " + click + " once pitch 1 pan 0 gain 1",
                                   "playEffect " + click + " loop pitch 1.5 pan -0.5 gain 0.25",
                                   "playEffect " + click + " once pitch 10 pan 0 gain 1",
                                   "setEffectsVolume 0",
                                   "setMusicVolume 1",
                                   "stopAllEffects",
                                   "playMusic " + bg + " once",
                                   "stopMusic",
                               }));
  EXPECT_EQ(events(), (std::vector<std::string>{
                          "music play BG.mp3 loop",
                          "music volume 0.3",
                          "music pause",
                          "effects pause",
                          "music resume",
                          "effects resume",
                          "effect play click.mp3",
                          "effect play click.mp3",
                          "effect play click.mp3",
                          "effects volume 0",
                          "music volume 1",
                          "effects stop",
                          "music play BG.mp3 once",
                          "music stop",
                      }));
  // The getters report the volume in force, not the one asked for: 7 reads back as 1.
  EXPECT_EQ(audio.musicVolume(), 1.0f);
  EXPECT_EQ(audio.effectsVolume(), 0.0f);
}

TEST_F(MediaTest, AMissingSoundIsLoggedOnceAndStaysSilent) {
  engine::RecordingAudio& recording = installRecording();
  engine::Audio& audio = Stage::instance().audio();
  trace_.clear();
  EXPECT_EQ(audio.playEffect("gone.mp3"), 0);
  EXPECT_EQ(audio.playEffect("gone.mp3"), 0);
  audio.playMusic("gone-music.mp3", true);
  // The missing effects do not reach the backend at all, but the missing music still stops
  // whatever was playing. The log has one line per file, although gone.mp3 was asked for twice.
  EXPECT_EQ(recording.calls(), std::vector<std::string>{"stopMusic"});
  EXPECT_EQ(logLines(), (std::vector<std::string>{"audio: sound file gone.mp3 not found",
                                                  "audio: sound file gone-music.mp3 not found"}));
}

// Writes a mono 16-bit WAV of a 440 Hz tone.
void writeWav(const std::filesystem::path& path, double seconds) {
  const std::uint32_t rate = 22050;
  const auto samples = static_cast<std::uint32_t>(seconds * rate);
  std::ofstream out(path, std::ios::binary);
  // Writes the bytes in the machine's own order, which gives the little-endian fields of a WAV
  // file on a little-endian host.
  auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size counts what follows it: 36 bytes of headers plus 2 per sample. For 0.4 s that is
  // 8820 samples, so 36 + 17640 = 17676.
  u32(36 + samples * 2);
  out << "WAVEfmt ";
  // The format block in order: its length of 16, uncompressed PCM, one channel, the sample rate,
  // bytes per second, bytes per frame and bits per sample.
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out << "data";
  u32(samples * 2);
  for (std::uint32_t i = 0; i < samples; ++i) {
    // The peak of 8000 is about a quarter of the 16-bit range, which leaves room for what MP3
    // encoding adds.
    u16(static_cast<std::uint16_t>(
        static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / rate))));
  }
}

// Waits for `done` in real time (audio plays in real time even on the dummy driver).
bool waitFor(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the clock, so one that already holds succeeds even with a wait
  // of 0 seconds.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Puts a real mixer behind the stage with two assets: a tone of 0.4 s as a true MP3, and a file
// that is no MP3 at all. The tests read the mixer's global state directly, so they depend on no
// other sound playing.
class MixerTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    writeWav(root_ / "tone.wav", 0.4);
    // Needs the lame program on the search path. The quotes keep a path with spaces in one piece.
    const std::string command = "lame --quiet -b 64 '" + (root_ / "tone.wav").string() + "' '" +
                                (assets_ / "tone.mp3").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // An MP3 frame starts with a run of set bits, which the repeated byte 0x55, with its
    // alternating bits, cannot contain.
    writeAsset("noise.mp3", std::string(4000, '\x55'));
    std::string error;
    auto backend = engine::sdl::createMixerAudio(error);
    ASSERT_TRUE(backend) << error;
    Stage::instance().audio().setBackend(std::move(backend));
  }
  void TearDown() override {
    // The stage outlives the test, so the mixer backend is taken off it before the base class
    // tears down the rest.
    Stage::instance().audio().setBackend(nullptr);
    MediaTest::TearDown();
  }
  // The first mixer channel playing other than `except`, or -1.
  static int playingChannel(int except = -1) {
    // Asking to allocate -1 channels changes nothing and returns their present number. The default
    // `except` of -1 matches no channel.
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
      if (channel != except && Mix_Playing(channel)) return channel;
    }
    return -1;
  }
};

TEST_F(MixerTest, PlaysARealMp3AsMusicOnceAndLooped) {
  engine::Audio& audio = Stage::instance().audio();
  audio.playMusic("tone.mp3", false);
  ASSERT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(Mix_GetMusicType(nullptr), MUS_MP3);
  audio.setMusicVolume(0.5f);
  // SDL_mixer volumes run to 128, so half volume reads 64; passing -1 asks without setting.
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  audio.pauseMusic();
  EXPECT_EQ(Mix_PausedMusic(), 1);
  audio.resumeMusic();
  EXPECT_EQ(Mix_PausedMusic(), 0);
  // Played once, the 0.4 s tone ends by itself.
  EXPECT_TRUE(waitFor([] { return Mix_PlayingMusic() == 0; }, 5.0));

  audio.playMusic("tone.mp3", true);
  // After 700 ms a single run of the 0.4 s tone would be over, so music still playing here must
  // have looped.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  audio.stopMusic();
  EXPECT_EQ(Mix_PlayingMusic(), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(MixerTest, EffectsPlayPauseResumeStopAndFollowTheEffectsVolume) {
  engine::Audio& audio = Stage::instance().audio();
  const int id = audio.playEffect("tone.mp3", true, 1.0f, 0.0f, 0.5f);
  EXPECT_GT(id, 0);
  const int channel = playingChannel();
  ASSERT_GE(channel, 0);
  EXPECT_EQ(Mix_Volume(channel, -1), 64);  // Gain 0.5 at full effects volume.
  audio.setEffectsVolume(0.5f);
  // The new effects volume reaches a channel that is already playing and keeps its own gain: 128 ×
  // 0.5 × 0.5 = 32.
  EXPECT_EQ(Mix_Volume(channel, -1), 32);
  EXPECT_GT(audio.playEffect("tone.mp3", true), id);
  // With channel -1 the mixer returns how many channels are playing, and likewise how many are
  // paused below.
  EXPECT_EQ(Mix_Playing(-1), 2);
  const int later = playingChannel(channel);
  ASSERT_GE(later, 0);
  EXPECT_EQ(Mix_Volume(later, -1), 64);  // Full gain at half effects volume.
  audio.pauseAllEffects();
  // A paused channel still counts as playing in SDL_mixer, so the paused count is the one that
  // shows the effect.
  EXPECT_EQ(Mix_Paused(-1), 2);
  audio.resumeAllEffects();
  EXPECT_EQ(Mix_Paused(-1), 0);
  audio.stopAllEffects();
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(MixerTest, AnUndecodableSoundIsLoggedOnceAndStaysSilent) {
  engine::Audio& audio = Stage::instance().audio();
  trace_.clear();
  EXPECT_EQ(audio.playEffect("noise.mp3"), 0);
  EXPECT_EQ(audio.playEffect("noise.mp3"), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  // A search from position 0 tests the start of the line only, because the reason given after the
  // path is not pinned here.
  EXPECT_EQ(lines[0].rfind("audio: cannot decode " + (assets_ / "noise.mp3").string(), 0), 0u)
      << lines[0];
}

// The chunk the effect just started by `play` is playing, halted again.
Mix_Chunk* chunkPlayedBy(const std::function<int()>& play) {
  if (play() == 0) return nullptr;
  int channel = -1;
  for (int c = 0; c < Mix_AllocateChannels(-1); ++c) {
    // Keeps the last playing channel, not the first. This suits the test that leaves a looped
    // effect running on a lower channel while new ones start.
    if (Mix_Playing(c)) channel = c;
  }
  if (channel < 0) return nullptr;
  Mix_Chunk* chunk = Mix_GetChunk(channel);
  // Halting frees the channel for the next call. The chunk still belongs to the backend, so the
  // pointer is good only while the backend keeps it.
  Mix_HaltChannel(channel);
  return chunk;
}

// Frames in a chunk of the device's format.
std::size_t framesOf(const Mix_Chunk& chunk) {
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  // The length is in bytes and a frame holds one sample per channel: in 16-bit stereo a frame is 4
  // bytes, so 4000 bytes are 1000 frames.
  return chunk.alen / (SDL_AUDIO_BITSIZE(format) / 8 * channels);
}

// Sign changes of the first channel of a 16-bit chunk: twice the tone's cycles.
int zeroCrossings(const Mix_Chunk& chunk) {
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const auto* samples = reinterpret_cast<const Sint16*>(chunk.abuf);
  int crossings = 0;
  bool positive = true;
  for (std::size_t frame = 0; frame < framesOf(chunk); ++frame) {
    // Samples of the channels alternate, so stepping by the channel count stays on the first one.
    const Sint16 sample = samples[frame * static_cast<std::size_t>(channels)];
    if (std::abs(sample) < 200) continue;  // Ignore the noise around silence.
    // Quiet samples are skipped without touching the remembered sign, so noise around zero cannot
    // add crossings. The tone of 440 Hz for 0.4 s has 176 cycles, or about 352 crossings.
    if ((sample > 0) != positive) ++crossings;
    positive = sample > 0;
  }
  return crossings;
}

// The largest change between neighbouring samples of the first channel of a 16-bit chunk.
int largestStep(const Mix_Chunk& chunk) {
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  const auto* samples = reinterpret_cast<const Sint16*>(chunk.abuf);
  int largest = 0;
  for (std::size_t frame = 1; frame < framesOf(chunk); ++frame) {
    const std::size_t at = frame * static_cast<std::size_t>(channels);
    // Separates the two ways of slowing a sound down. At half speed, values filled in between
    // halve the largest step, while repeated samples would leave it as large as before; a limit of
    // 0.6 lies between the two.
    largest = std::max(largest, std::abs(samples[at] - samples[at - channels]));
  }
  return largest;
}

TEST_F(MixerTest, APitchedEffectPlaysAResampledCopyMadeOncePerFileAndPitch) {
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
  // The helpers read the chunks as signed 16-bit samples, so another device format would make
  // their counts meaningless.
  ASSERT_EQ(format, AUDIO_S16SYS);
  engine::Audio& audio = Stage::instance().audio();
  auto play = [&audio](float pitch) {
    return chunkPlayedBy([&audio, pitch] { return audio.playEffect("tone.mp3", false, pitch); });
  };
  Mix_Chunk* original = play(1.0f);
  Mix_Chunk* faster = play(2.0f);
  Mix_Chunk* slower = play(0.5f);
  ASSERT_TRUE(original && faster && slower);
  EXPECT_NE(faster, original);
  EXPECT_NE(slower, original);

  const double frames = static_cast<double>(framesOf(*original));
  // Double speed needs half the frames and half speed twice as many; one frame of slack allows for
  // rounding.
  EXPECT_NEAR(static_cast<double>(framesOf(*faster)), frames / 2, 1.0);
  EXPECT_NEAR(static_cast<double>(framesOf(*slower)), frames * 2, 1.0);
  // The same tone an octave up and down: all its cycles in half and in twice the frames.
  const int cycles = zeroCrossings(*original);
  // Guards the comparisons that follow: with few crossings, as in a silent chunk, they would prove
  // little.
  EXPECT_GT(cycles, 300);
  EXPECT_NEAR(zeroCrossings(*faster), cycles, cycles * 0.05);
  EXPECT_NEAR(zeroCrossings(*slower), cycles, cycles * 0.05);
  // Slowed down, the wave is filled in between its samples, not held in steps.
  EXPECT_LT(largestStep(*slower), largestStep(*original) * 0.6);

  // Played again: the copies made the first time, and pitch 1 still the decoded chunk.
  EXPECT_EQ(play(2.0f), faster);
  // Comparing pointers, not contents, shows that the copy was reused and not made again.
  EXPECT_EQ(play(0.5f), slower);
  EXPECT_EQ(play(1.0f), original);

  // Gain, pan and looping work on a copy as on the original.
  const int id = audio.playEffect("tone.mp3", true, 2.0f, 0.5f, 0.5f);
  EXPECT_GT(id, 0);
  const int channel = playingChannel();
  ASSERT_GE(channel, 0);
  // Volume and pan belong to the channel, so the shared copy itself plays, at 128 × 0.5 = 64.
  EXPECT_EQ(Mix_GetChunk(channel), faster);
  EXPECT_EQ(Mix_Volume(channel, -1), 64);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // Past the copy's 0.2 s.
  EXPECT_EQ(Mix_Playing(channel), 1);
  audio.stopAllEffects();
  EXPECT_TRUE(logLines().empty());
}

TEST_F(MixerTest, AnAbsurdPitchIsClampedOrRefusedWithOneLogLine) {
  engine::AudioBackend& backend = Stage::instance().audio().backend();
  const std::string tone = (assets_ / "tone.mp3").string();
  auto play = [&backend, &tone](float pitch) {
    return chunkPlayedBy(
        [&backend, &tone, pitch] { return backend.playEffect(tone, false, pitch, 0.0f, 1.0f); });
  };
  // Calls the backend directly, so it takes a full path and spells out the loop, pan and gain
  // arguments.
  Mix_Chunk* original = play(1.0f);
  ASSERT_TRUE(original);
  const double frames = static_cast<double>(framesOf(*original));
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float pitch;
    double framesPlayed;  // 0 for the original chunk itself.
    std::string line;
  };
  // Finite positive pitches are held to 0.25 to 4, so 10 gives a quarter of the frames and 0.01
  // four times as many. Zero, negative, infinite and undefined values have no nearest limit and
  // play the original chunk; infinity is not clamped to 4.
  const std::vector<Case> cases = {
      {10.0f, frames / 4, "audio: pitch 10 of " + tone + " is out of range; playing at 4"},
      {0.01f, frames * 4, "audio: pitch 0.01 of " + tone + " is out of range; playing at 0.25"},
      {0.0f, 0, "audio: pitch 0 of " + tone + " is not a speed; playing at 1"},
      {-2.0f, 0, "audio: pitch -2 of " + tone + " is not a speed; playing at 1"},
      {inf, 0, "audio: pitch inf of " + tone + " is not a speed; playing at 1"},
      {std::numeric_limits<float>::quiet_NaN(), 0,
       "audio: pitch nan of " + tone + " is not a speed; playing at 1"},
  };
  for (const Case& c : cases) {
    trace_.clear();
    // Each pitch is played twice, but the single expected line shows that the warning is not
    // repeated.
    for (int time = 0; time < 2; ++time) {
      Mix_Chunk* played = play(c.pitch);
      ASSERT_TRUE(played) << c.pitch;
      if (c.framesPlayed == 0) {
        EXPECT_EQ(played, original) << c.pitch;
      } else {
        EXPECT_NEAR(static_cast<double>(framesOf(*played)), c.framesPlayed, 1.0) << c.pitch;
      }
    }
    EXPECT_EQ(logLines(), std::vector<std::string>{c.line});
  }
}

TEST_F(MixerTest, AnEffectPlayingAtAPitchOutlastsTheCopiesMadeAfterIt) {
  engine::Audio& audio = Stage::instance().audio();
  // The loop keeps this copy in use for the whole test, and 0.3 is a pitch the later copies do not
  // share.
  ASSERT_GT(audio.playEffect("tone.mp3", true, 0.3f), 0);
  const int looped = playingChannel();
  ASSERT_GE(looped, 0);
  Mix_Chunk* chunk = Mix_GetChunk(looped);
  const std::size_t frames = framesOf(*chunk);
  // Slow copies of the tone, many times more than the cache keeps.
  for (int i = 1; i <= 40; ++i) {
    // The pitches run from 0.251 to 0.29, all different and all within the allowed range, so each
    // needs a copy of its own.
    ASSERT_TRUE(chunkPlayedBy([&audio, i] {
      return audio.playEffect("tone.mp3", false, 0.25f + 0.001f * static_cast<float>(i));
    }));
  }
  EXPECT_EQ(Mix_Playing(looped), 1);
  // The same pointer would not prove that the chunk is still whole, so its length is read again as
  // well.
  EXPECT_EQ(Mix_GetChunk(looped), chunk);
  EXPECT_EQ(framesOf(*chunk), frames);
  audio.stopAllEffects();
}

}  // namespace
}  // namespace media_test

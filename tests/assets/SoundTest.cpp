// Every sound decodes through SDL2_mixer, as the game's audio backend plays it, and lasts as long
// as the game needs.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "AssetSupport.h"

namespace assets_test {
namespace {

// Asked of the mixer at set-up; decode and the conversions between samples and seconds count on
// getting this rate and channel count.
constexpr int kRate = 44100;
constexpr int kChannels = 2;

// Opens the audio device once for the whole suite, because Mix_LoadWAV needs it open and converts
// what it loads to the device's format. The static helpers build on one another: decode gives one
// channel as floats, peak and rms measure it, and decibels puts the result on a scale where 1.0 is
// 0 dB.
class Sounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_NE(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, 0) << Mix_GetError();
    ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, 1024), 0) << Mix_GetError();
  }
  // Closes in the reverse order of SetUpTestSuite, the mixer before the SDL it runs on.
  static void TearDownTestSuite() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_Quit();
  }

  // The decoded samples of one channel, in [-1, 1].
  static std::vector<float> decode(const std::string& name) {
    Mix_Chunk* chunk = Mix_LoadWAV(assetPath(name).c_str());
    // A failed load gives an empty vector, which peak and rms turn into 0, so a test that needs
    // real sound has to check for empty first.
    if (!chunk) return {};
    const auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
    // alen counts bytes, and a frame takes 2 bytes for each of 2 channels: 176400 bytes give 44100
    // samples, one second.
    std::vector<float> left(chunk->alen / (2 * kChannels));
    // The channels are interleaved, so this takes the first of each pair; -32768 becomes exactly
    // -1.
    for (size_t i = 0; i < left.size(); ++i) left[i] = samples[i * kChannels] / 32768.0f;
    Mix_FreeChunk(chunk);
    return left;
  }

  static float peak(const std::vector<float>& samples) {
    float loudest = 0;
    for (float s : samples) loudest = std::max(loudest, std::fabs(s));
    return loudest;
  }

  // The floor of 1e-9 makes silence -180 dB instead of minus infinity, so differences between
  // levels stay finite. An amplitude of 0.5 is about -6 dB.
  static double decibels(double level) { return 20 * std::log10(std::max(level, 1e-9)); }

  static double rms(const std::vector<float>& samples) {
    double energy = 0;
    for (float s : samples) energy += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(energy / samples.size());
  }

  // How loud a sound is where it is loudest: the RMS of its loudest 50 ms, in dBFS.
  static double loudness(const std::vector<float>& samples) {
    // 50 ms is 2205 samples; a shorter sound is measured whole.
    const size_t window = std::min(samples.size(), static_cast<size_t>(kRate / 20));
    double loudest = 0;
    // The window moves on by 44 samples, about 1 ms, so a short burst is not split between two
    // windows.
    for (size_t at = 0; at + window <= samples.size(); at += kRate / 1000) {
      loudest = std::max(loudest, rms({samples.begin() + at, samples.begin() + at + window}));
    }
    return decibels(loudest);
  }

  // What is left above `corner` Hz: the samples minus a windowed-sinc low-pass of them.
  static std::vector<float> above(const std::vector<float>& samples, double corner) {
    constexpr int kHalf = 63;
    std::vector<double> taps(2 * kHalf + 1);
    const double cut = corner / kRate;
    for (int k = -kHalf; k <= kHalf; ++k) {
      // At k = 0 the general formula would be 0 / 0, so its limit is used.
      const double sinc = k == 0 ? 2 * cut : std::sin(2 * M_PI * cut * k) / (M_PI * k);
      // The window falls from 1 at the centre to 0 at both ends; cutting the sinc off bluntly
      // would let more of the wrong frequencies through.
      const double blackman =
          0.42 + 0.5 * std::cos(M_PI * k / kHalf) + 0.08 * std::cos(2 * M_PI * k / kHalf);
      taps[k + kHalf] = sinc * blackman;
    }
    std::vector<float> high(samples.size());
    for (size_t n = 0; n < samples.size(); ++n) {
      double low = 0;
      for (int k = -kHalf; k <= kHalf; ++k) {
        // Signed, because n + k runs below zero at the start. Neighbours outside the sound count
        // as silence.
        const auto at = static_cast<std::ptrdiff_t>(n) + k;
        if (at >= 0 && at < static_cast<std::ptrdiff_t>(samples.size())) {
          low += taps[k + kHalf] * samples[at];
        }
      }
      // The taps are symmetric around n, so low is not delayed against samples[n]; with a delay,
      // the subtraction would leave low notes behind as well.
      high[n] = static_cast<float>(samples[n] - low);
    }
    return high;
  }
};

// The music, the footstep and the seven names in kEffects. The table of lengths below is separate,
// so a new sound has to go in both.
const char* const kEveryName[] = {"BG.mp3",
                                  "click.mp3",
                                  "tap.mp3",
                                  "title.mp3",
                                  "FootStep.mp3",
                                  "star.mp3",
                                  "medalFlyToLock.mp3",
                                  "successstar.mp3",
                                  "object_tap_sparkle.mp3"};
// The one-shot sounds a tap or a reward plays, apart from the footstep.
const char* const kEffects[] = {"click.mp3",
                                "tap.mp3",
                                "title.mp3",
                                "medalFlyToLock.mp3",
                                "star.mp3",
                                "successstar.mp3",
                                "object_tap_sparkle.mp3"};
constexpr float kMusicVolume = 0.3f;  // as the game plays it

struct Expected {
  const char* name;
  double shortest;  // seconds
  double longest;
};

TEST_F(Sounds, EverySoundIsAnMp3ThatDecodesWithTheLengthItNeeds) {
  const Expected kSounds[] = {
      {"BG.mp3", 30.0, 40.0},
      {"click.mp3", 0.03, 0.3},
      {"tap.mp3", 0.03, 0.3},
      {"title.mp3", 0.5, 1.99},  // re-armed after 2.1 s
      {"FootStep.mp3", 0.05, 0.4},
      {"medalFlyToLock.mp3", 0.5, 2.5},
      {"object_tap_sparkle.mp3", 0.3, 1.5},
      {"star.mp3", 0.3, 2.0},
      {"successstar.mp3", 0.5, 2.5},
  };
  for (const auto& sound : kSounds) {
    std::ifstream file(assetPath(sound.name), std::ios::binary);
    char head[3] = {};
    file.read(head, 3);
    // An MP3 opens with an ID3 tag or with a frame header, whose first eleven bits are set, as in
    // 0xFF 0xFB. For a file that cannot be read, head stays zero and fails both.
    const bool mp3 = std::string(head, 3) == "ID3" ||
                     (static_cast<uint8_t>(head[0]) == 0xFF && (head[1] & 0xE0) == 0xE0);
    EXPECT_TRUE(mp3) << sound.name << " is not an MP3 file";
    const auto samples = decode(sound.name);
    ASSERT_FALSE(samples.empty()) << sound.name << ": " << Mix_GetError();
    const double seconds = static_cast<double>(samples.size()) / kRate;
    EXPECT_GE(seconds, sound.shortest) << sound.name;
    EXPECT_LE(seconds, sound.longest) << sound.name;
    EXPECT_GT(peak(samples), 0.05f) << sound.name << " is silent";
  }
}

TEST_F(Sounds, MusicLoadsAsMusic) {
  Mix_Music* music = Mix_LoadMUS(assetPath("BG.mp3").c_str());
  ASSERT_NE(music, nullptr) << Mix_GetError();
  EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
  EXPECT_GE(Mix_MusicDuration(music), 30.0);
  Mix_FreeMusic(music);
}

TEST_F(Sounds, FootstepIsSofterThanAClick) {
  const float step = peak(decode("FootStep.mp3"));
  EXPECT_LT(step, 0.45f);
  EXPECT_LT(step, peak(decode("click.mp3")));
}

TEST_F(Sounds, MusicLoopsInWholeBarsWithoutAJumpAtTheSeam) {
  const auto samples = decode("BG.mp3");
  ASSERT_GT(samples.size(), 1000u);
  // 16 bars of 2 s at 120 beats per minute; the encoder's delay and padding are taken off again.
  EXPECT_EQ(samples.size(), static_cast<size_t>(32 * kRate));
  // Going round, the last sample meets the first: that step must look like any other step of
  // the music, not a click.
  std::vector<float> steps;
  for (size_t i = 1; i < samples.size(); ++i)
    steps.push_back(std::fabs(samples[i] - samples[i - 1]));
  std::sort(steps.begin(), steps.end());
  // The 99.9th percentile: 1411200 samples give 1411199 sorted steps, and only about 1411 of them
  // come after this one.
  const float typicalLoudStep = steps[steps.size() * 999 / 1000];
  EXPECT_LE(std::fabs(samples.front() - samples.back()), typicalLoudStep);
}

TEST_F(Sounds, NothingClipsOrComesWithinOneDecibelOfFullScale) {
  for (const char* name : kEveryName) {
    const auto samples = decode(name);
    ASSERT_FALSE(samples.empty()) << name;
    EXPECT_LT(decibels(peak(samples)), -1.0) << name;
  }
}

// The level-complete popup starts its success sound and its star sound in the same frame.
TEST_F(Sounds, ThePopupsTwoSoundsTogetherStayOneDecibelBelowFullScale) {
  auto together = decode("successstar.mp3");
  const auto star = decode("star.mp3");
  ASSERT_FALSE(together.empty());
  ASSERT_FALSE(star.empty());
  // Padding the shorter sound with silence keeps the index below in range. The sum is in floats
  // and may pass 1.0, so an overload shows up instead of wrapping.
  together.resize(std::max(together.size(), star.size()));
  for (size_t i = 0; i < star.size(); ++i) together[i] += star[i];
  EXPECT_LT(decibels(peak(together)), -1.0);
}

TEST_F(Sounds, OneShotsFadeInAndOutSoNeitherEndClicks) {
  for (const char* name : kEffects) {
    const auto samples = decode(name);
    // More than 441 samples guarantees that the 22 at the head and the 44 at the tail exist before
    // the iterators reach for them.
    ASSERT_GT(samples.size(), static_cast<size_t>(kRate / 100)) << name;
    const std::vector<float> head(samples.begin(), samples.begin() + kRate / 2000);
    const std::vector<float> tail(samples.end() - kRate / 1000, samples.end());
    EXPECT_LT(peak(head), 0.1f) << name << " starts abruptly";
    EXPECT_LT(peak(tail), 0.02f) << name << " is cut off";
  }
  const auto step = decode("FootStep.mp3");
  ASSERT_FALSE(step.empty());
  EXPECT_LT(std::fabs(step.front()), 0.02f);
  EXPECT_LT(std::fabs(step.back()), 0.02f);
}

TEST_F(Sounds, LittleEnergyAboveEightKilohertzForAChildsEars) {
  for (const char* name : kEveryName) {
    const auto samples = decode(name);
    ASSERT_FALSE(samples.empty()) << name;
    // A difference of levels is a ratio, so the sound's own volume drops out; -30 dB is about 3%
    // of the amplitude.
    const double shrill = decibels(rms(above(samples, 8000))) - decibels(rms(samples));
    EXPECT_LT(shrill, -30.0) << name << " has too much above 8 kHz";
  }
}

TEST_F(Sounds, EffectsSitOverTheMusicAndTheFootstepStaysSoft) {
  // The music counts by its average over the whole loop, which 0.3 lowers by about 10.5 dB; the
  // effects count by their loudest 50 ms.
  const double music = decibels(rms(decode("BG.mp3")) * kMusicVolume);
  double quietestEffect = 0;
  for (const char* name : kEffects) {
    const double level = loudness(decode(name));
    // Near one another, so no effect startles or gets lost, and clearly over the music.
    EXPECT_GE(level, -17.0) << name;
    EXPECT_LE(level, -9.0) << name;
    EXPECT_GE(level - music, 10.0) << name;
    quietestEffect = std::min(quietestEffect, level);
  }
  const double step = loudness(decode("FootStep.mp3"));
  // If the quietest effect is just 10 dB over the music, the footstep is left with the narrow band
  // from 6 to 7 dB over it.
  EXPECT_LE(step, quietestEffect - 3.0) << "a footstep comes many times a second";
  EXPECT_GE(step - music, 6.0) << "a footstep still has to be heard over the music";
}

}  // namespace
}  // namespace assets_test

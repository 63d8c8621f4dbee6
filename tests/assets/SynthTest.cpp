// The sound recipes' synthesiser: pitches, the loop's wrap-round and clear errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "Synth.h"

namespace {

synth::Recipe recipe(const std::string& text) {
  std::istringstream in(text);
  return synth::parseRecipe(in, "test.synth");
}

TEST(Synth, NoteNamesGiveEqualTemperedPitches) {
  EXPECT_DOUBLE_EQ(synth::noteFrequency("A4"), 440.0);
  EXPECT_NEAR(synth::noteFrequency("C5"), 523.25, 0.01);
  EXPECT_NEAR(synth::noteFrequency("F#3"), 185.0, 0.01);
  EXPECT_NEAR(synth::noteFrequency("Bb2"), 116.54, 0.01);
  EXPECT_THROW(synth::noteFrequency("H4"), std::invalid_argument);
  EXPECT_THROW(synth::noteFrequency("C"), std::invalid_argument);
}

TEST(Synth, ALoopRingsOnOverItsOwnStart) {
  // One bar at 120 bpm is 2 s; a bell struck just before the end rings into the beginning.
  const auto samples = synth::render(recipe("tempo 120\nloop 1\nseq bell 1 3.9 A5:0.1\n"));
  ASSERT_EQ(samples.size(), 2u * synth::kSampleRate);
  float startEnergy = 0;
  for (int i = 0; i < 2000; ++i) startEnergy += std::fabs(samples[i]);
  EXPECT_GT(startEnergy, 10.0f);
  // The seam is no bigger a step than the ring itself makes.
  EXPECT_LT(std::fabs(samples.front() - samples.back()), 0.2f);
}

TEST(Synth, ASoundRisesFromSilenceAndACutShortOneFadesBackToIt) {
  const auto samples = synth::render(recipe("length 0.1\nnote bell A5 0 0.5 1\n"));
  ASSERT_EQ(samples.size(), static_cast<size_t>(0.1 * synth::kSampleRate));
  EXPECT_EQ(samples.front(), 0.0f);
  EXPECT_NEAR(samples.back(), 0.0f, 1e-3f);
  float loudest = 0;
  for (float s : samples) loudest = std::max(loudest, std::fabs(s));
  EXPECT_NEAR(loudest, 0.8f, 1e-3f);  // the default peak
}

TEST(Synth, FaultsNameTheFileAndLine) {
  const char* kBad[] = {"length 1\nnote bell A5 0 0.5 1\nwobble 3\n",
                        "length 1\nnote banjo A5 0 0.5 1\n", "length 1\nseq bell 1 0 Q9:1\n",
                        "length 1\nseq bell 1 0 A4:x\n", "note bell A5 0 0.5 1\n"};
  const char* kWhere[] = {"test.synth:3", "test.synth:2", "test.synth:2", "test.synth:2",
                          "test.synth"};
  for (int i = 0; i < 5; ++i) {
    try {
      recipe(kBad[i]);
      ADD_FAILURE() << "accepted: " << kBad[i];
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(kWhere[i]), std::string::npos) << error.what();
    }
  }
}

}  // namespace

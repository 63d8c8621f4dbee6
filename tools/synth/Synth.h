// A small synthesiser for the game's sounds: a recipe of notes and glides rendered into mono
// samples. Music recipes render as a loop: notes that ring past the end wrap round to the start,
// so the last sample flows into the first with no seam to fade.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace synth {

inline constexpr int kSampleRate = 44100;

/// One sounding event. Times in seconds, frequencies in Hz, gain linear.
struct Voice {
  std::string instrument;  ///< sine, triangle, square, pop, marimba, bell, pluck, pad, hat,
                           ///< whoosh, kick, thud
  double frequency = 0;
  double endFrequency = 0;  ///< glides exponentially to this over the duration (0: no glide)
  double start = 0;
  double duration = 0;
  double gain = 1;
};

/// A parsed recipe.
struct Recipe {
  double tempo = 120;  ///< beats per minute, for `seq` lines
  double length = 0;   ///< seconds; for a loop, bars x 4 beats
  bool loop = false;
  double peak = 0.8;  ///< the loudest sample after normalising, of full scale
  std::vector<Voice> voices;
};

/// Parses a recipe; throws std::runtime_error naming `name` and the line of any fault.
Recipe parseRecipe(std::istream& in, const std::string& name);

/// Renders `recipe` into samples in [-1, 1], normalised to its peak.
std::vector<float> render(const Recipe& recipe);

/// The frequency of a note name such as "C5", "F#3" or "Bb4"; throws on anything else.
double noteFrequency(const std::string& note);

}  // namespace synth

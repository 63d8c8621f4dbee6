/*
 * Turns a text recipe into a list of voices and mixes them into one buffer of samples. parseRecipe
 * reads the text line by line, and parseSeq expands a seq line into one voice per chord note, with
 * times already in seconds. render then asks sampleOf for the samples of each voice, adds them to
 * the mix and scales the result. Filter state belongs to one voice, but a single noise generator
 * runs through all of them, so samples must be computed in order, and reordering voices changes
 * the noisy ones.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Deterministic white noise.
class Noise {
 public:
  // A zero state would stay zero through every shift and xor, so seed 0 becomes 1.
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // Maps the 32-bit state to between -1 and 1: 2147483648 gives 0.
    return state_ / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// Rises over `attack`, holds, then falls in a straight line over `release` once the duration has
// passed. With duration 1 and release 0.25, t = 1.1 gives 1 - 0.1 / 0.25 = 0.6.
double envelope(double t, double duration, double attack, double release) {
  if (t < 0 || t > duration + release) return 0;
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  const double fall = t > duration ? 1.0 - (t - duration) / release : 1.0;
  return rise * std::max(0.0, fall);
}

// How long an instrument rings after its note ends.
double releaseOf(const std::string& instrument) {
  if (instrument == "bell") return 1.2;
  if (instrument == "marimba") return 0.5;
  if (instrument == "pad") return 0.25;
  if (instrument == "pluck") return 0.15;
  return 0.01;
}

// The phase of a voice at time t, following an exponential glide.
double phaseAt(const Voice& v, double t) {
  // Equal frequencies must leave here too: k would be 0 and the formula below would divide by it.
  if (v.endFrequency <= 0 || v.endFrequency == v.frequency) return kTwoPi * v.frequency * t;
  const double k = std::log(v.endFrequency / v.frequency) / v.duration;
  const double tt = std::min(t, v.duration);
  double phase = kTwoPi * v.frequency * (std::exp(k * tt) - 1) / k;
  // After the glide the end pitch is held, continuing from the phase reached so the release has no
  // jump.
  if (t > v.duration) phase += kTwoPi * v.endFrequency * (t - v.duration);
  return phase;
}

// The pitch of a voice at time t, in Hz, following its glide.
double frequencyAt(const Voice& v, double t) {
  if (v.endFrequency <= 0) return v.frequency;
  // Equal times give equal pitch ratios: from 400 to 800 Hz, the halfway point is 400 * 2^0.5,
  // about 566 Hz.
  return v.frequency * std::pow(v.endFrequency / v.frequency, std::min(t, v.duration) / v.duration);
}

// Partials fade out between 6 and 9 kHz: high enough for sparkle, never shrill to a child's ear.
double tame(double frequency) {
  constexpr double kFrom = 6000, kTo = 9000;
  if (frequency <= kFrom) return 1;
  if (frequency >= kTo) return 0;
  // Half a cosine, so the gain meets 1 and 0 without a step; 7500 Hz gets 0.5.
  return 0.5 + 0.5 * std::cos(std::numbers::pi * (frequency - kFrom) / (kTo - kFrom));
}

// A partial at `ratio` times the voice's pitch, tamed by its frequency at time t.
double partial(const Voice& v, double t, double phase, double ratio) {
  return std::sin(ratio * phase) * tame(ratio * frequencyAt(v, t));
}

// A state-variable filter; `damping` is 1/Q.
struct BandPass {
  // The two integrator states. Each step depends on the one before, so step() must be called once
  // per sample, in order.
  double ic1 = 0, ic2 = 0;
  double step(double input, double corner, double damping) {
    const double g = std::tan(std::numbers::pi * corner / kSampleRate);
    const double a1 = 1 / (1 + g * (g + damping)), a2 = g * a1, a3 = g * a2;
    const double v3 = input - ic2;
    const double band = a1 * ic1 + a2 * v3;
    const double low = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2 * band - ic1;
    ic2 = 2 * low - ic2;
    return band;
  }
};

// Filter state carried from sample to sample of one voice.
struct Filters {
  BandPass first, second;
  double low = 0, smooth = 0;
};

// One-pole low-pass step towards `input` with the given corner in Hz.
double lowPass(double& state, double input, double corner) {
  // The factor comes from the exact decay over one sample, so it stays between 0 and 1 for a
  // positive corner: 500 Hz gives about 0.069.
  state += (1 - std::exp(-kTwoPi * corner / kSampleRate)) * (input - state);
  return state;
}

// Here t counts from the voice's own start. The hat, whoosh and thud branches advance the noise
// and filters on each call, so a repeated or skipped call changes what follows.
double sampleOf(const Voice& v, double t, Noise& noise, Filters& f) {
  const double p = phaseAt(v, t);
  const std::string& i = v.instrument;
  const double d = v.duration;
  if (i == "sine") return partial(v, t, p, 1) * envelope(t, d, 0.004, 0.01);
  if (i == "triangle") {
    // Odd harmonics falling as 1/n^2, band-limited so glides stay clean.
    double sum = 0;
    // The alternating sign lines the harmonics up at the crest. For a low pitch the five terms add
    // to about 1.18 there, and 8 / pi^2 brings that to about 0.96.
    for (int n = 1, sign = 1; n <= 9; n += 2, sign = -sign)
      sum += sign * partial(v, t, p, n) / (n * n);
    return (8 / (std::numbers::pi * std::numbers::pi)) * sum * envelope(t, d, 0.004, 0.01);
  }
  if (i == "square") {
    // The first odd harmonics only, so it stays soft.
    return (partial(v, t, p, 1) + partial(v, t, p, 3) / 3 + partial(v, t, p, 5) / 5) * 0.8 *
           envelope(t, d, 0.005, 0.02);
  }
  if (i == "pop") return partial(v, t, p, 1) * std::exp(-t * 60) * envelope(t, d, 0.002, 0.01);
  if (i == "marimba") {
    return (partial(v, t, p, 1) + 0.3 * partial(v, t, p, 4) * std::exp(-t * 40)) *
           std::exp(-t * 6) * envelope(t, d, 0.004, releaseOf(i));
  }
  if (i == "bell") {
    return (partial(v, t, p, 1) + 0.45 * partial(v, t, p, 2.76) * std::exp(-t * 6) +
            0.2 * partial(v, t, p, 5.4) * std::exp(-t * 12)) *
           std::exp(-t * 3.5) * envelope(t, d, 0.005, releaseOf(i));
  }
  if (i == "pluck") {
    return (partial(v, t, p, 1) + 0.4 * partial(v, t, p, 2) * std::exp(-t * 8) +
            0.2 * partial(v, t, p, 3)) *
           std::exp(-t * 3) * envelope(t, d, 0.004, releaseOf(i));
  }
  if (i == "pad") {
    // The partial at 1.004 drifts against the first and makes a slow beat, about 1.8 times a
    // second at 440 Hz.
    return (partial(v, t, p, 1) + 0.5 * partial(v, t, p, 1.004) + 0.2 * partial(v, t, p, 2)) * 0.6 *
           envelope(t, d, 0.08, releaseOf(i));
  }
  if (i == "hat") {
    // A soft shaker: noise through two band-passes round 5 kHz, nothing shrill above.
    const double band = f.second.step(f.first.step(noise.next(), 5000, 1), 5000, 1);
    return 1.5 * band * std::exp(-t * 60) * envelope(t, d, 0.002, 0.01);
  }
  if (i == "whoosh") {
    // Noise through a band-pass that follows the glide: air rushing upwards, swelling and
    // dying away over the duration.
    const double corner = std::min(frequencyAt(v, t), 8000.0);
    const double band = f.second.step(f.first.step(noise.next(), corner, 0.5), corner, 0.5);
    return 0.5 * band * std::sin(std::numbers::pi * std::min(1.0, t / d)) *
           envelope(t, d, 0.01, 0.02);
  }
  if (i == "kick") {
    // The pitch always falls from 110 to 45 Hz in 0.12 s, whatever the recipe gives; only the
    // envelope follows the note's own duration.
    const Voice body{"", 110, 45, 0, 0.12, 1};
    return std::sin(phaseAt(body, t)) * std::exp(-t * 14) * envelope(t, d, 0.003, 0.01);
  }
  if (i == "thud") {
    // A soft low rumble, like a shoe on earth: noise through two low-pass poles.
    const double white = noise.next();
    const double rumble = lowPass(f.smooth, lowPass(f.low, white, 500), 500);
    // With pitch x the phase stays 0, so the sine drops out and only the rumble sounds.
    return (0.6 * std::sin(p) + 6 * rumble) * std::exp(-t * 28) * envelope(t, d, 0.006, 0.02);
  }
  throw std::runtime_error("unknown instrument " + i);
}

// These names must match the branches of sampleOf: the parser checks them here, so a recipe fails
// with its line number instead of during rendering.
bool knownInstrument(const std::string& name) {
  static const char* kNames[] = {"sine",  "triangle", "square", "pop",    "marimba", "bell",
                                 "pluck", "pad",      "hat",    "whoosh", "kick",    "thud"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

double number(std::istringstream& fields, const std::string& where, const char* what) {
  double value;
  if (!(fields >> value)) throw std::runtime_error(where + ": expected " + what);
  return value;
}

std::string word(std::istringstream& fields, const std::string& where, const char* what) {
  std::string value;
  if (!(fields >> value)) throw std::runtime_error(where + ": expected " + what);
  return value;
}

double pitchOf(const std::string& token, const std::string& where) {
  // The x stands for no pitch, for seq lines of instruments that make their own sound, such as hat
  // and kick.
  if (token == "x") return 0;
  try {
    return noteFrequency(token);
  } catch (const std::exception&) {
    throw std::runtime_error(where + ": bad pitch '" + token + "'");
  }
}

// seq INSTRUMENT GAIN START_BEAT [times N] NOTE:BEATS ... ; a note may be a chord "C4+E4+G4"
// or a rest "r".
void parseSeq(std::istringstream& fields, const std::string& where, Recipe& recipe) {
  const std::string instrument = word(fields, where, "an instrument");
  if (!knownInstrument(instrument)) throw std::runtime_error(where + ": unknown " + instrument);
  const double gain = number(fields, where, "a gain");
  double beat = number(fields, where, "a start beat");
  std::vector<std::string> tokens;
  int times = 1;
  for (std::string token; fields >> token;) {
    if (token == "|") continue;
    if (token == "times") {
      // The count may stand anywhere among the notes and applies to the whole line; zero adds no
      // voices.
      times = static_cast<int>(number(fields, where, "a repeat count"));
      continue;
    }
    tokens.push_back(token);
  }
  // Uses the tempo read so far, so a tempo line affects only the seq lines below it.
  const double secondsPerBeat = 60.0 / recipe.tempo;
  // The beat runs on from round to round. At tempo 120 and start beat 4, "C4:1 r:1 E4:2" puts C4
  // at 2 s and E4 at 3 s, and the next round begins at beat 8.
  for (int round = 0; round < times; ++round) {
    for (const auto& token : tokens) {
      const auto colon = token.find(':');
      if (colon == std::string::npos)
        throw std::runtime_error(where + ": '" + token + "' has no :");
      char* end = nullptr;
      const std::string length = token.substr(colon + 1);
      const double beats = std::strtod(length.c_str(), &end);
      // The end pointer must reach the end of the text, so "1.5x" is refused, as are zero and
      // negative lengths.
      if (length.empty() || *end != '\0' || beats <= 0) {
        throw std::runtime_error(where + ": bad length in '" + token + "'");
      }
      const std::string pitches = token.substr(0, colon);
      if (pitches != "r") {
        std::istringstream chord(pitches);
        for (std::string pitch; std::getline(chord, pitch, '+');) {
          recipe.voices.push_back({instrument, pitchOf(pitch, where), 0, beat * secondsPerBeat,
                                   beats * secondsPerBeat, gain});
        }
      }
      // Moves on once per token, after the whole chord, so chord notes start together; a rest
      // moves the beat alone.
      beat += beats;
    }
  }
}

}  // namespace

// Counts semitones from A4 = 440 Hz. Bb4 is 2 - 1 = 1 semitone up, about 466.2 Hz; C4 is 9 down,
// about 261.6 Hz.
double noteFrequency(const std::string& note) {
  static const std::map<char, int> kSemitone = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                                {'G', -2}, {'A', 0},  {'B', 2}};
  if (note.size() < 2 || !kSemitone.count(note[0])) throw std::invalid_argument(note);
  int semitone = kSemitone.at(note[0]);
  size_t at = 1;
  if (note[at] == '#')
    ++semitone, ++at;
  else if (note[at] == 'b')
    --semitone, ++at;
  // Exactly one octave digit must remain, so "C", "Cb" and "C10" all throw.
  if (at + 1 != note.size() || note[at] < '0' || note[at] > '8') throw std::invalid_argument(note);
  const int octave = note[at] - '0';
  return 440.0 * std::pow(2.0, (semitone + 12 * (octave - 4)) / 12.0);
}

Recipe parseRecipe(std::istream& in, const std::string& name) {
  Recipe recipe;
  std::string line;
  // The underscore keeps the line counter from hiding number(), which the loop body calls.
  for (int number_ = 1; std::getline(in, line); ++number_) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string directive;
    if (!(fields >> directive)) continue;
    const std::string where = name + ":" + std::to_string(number_);
    if (directive == "tempo") {
      recipe.tempo = number(fields, where, "beats per minute");
    } else if (directive == "length") {
      recipe.length = number(fields, where, "seconds");
    } else if (directive == "loop") {
      recipe.loop = true;
      // Needs the tempo line above it: 8 bars at 120 are 8 * 4 * 60 / 120 = 16 s.
      recipe.length = number(fields, where, "bars") * 4 * 60.0 / recipe.tempo;
    } else if (directive == "peak") {
      recipe.peak = number(fields, where, "a peak level");
    } else if (directive == "note" || directive == "glide") {
      Voice v;
      v.instrument = word(fields, where, "an instrument");
      if (!knownInstrument(v.instrument)) throw std::runtime_error(where + ": unknown instrument");
      const std::string pitch = word(fields, where, "a pitch");
      char* end = nullptr;
      v.frequency = std::strtod(pitch.c_str(), &end);
      // A token that is not wholly a number is read as a note name, so both "880" and "A5" work.
      if (*end != '\0') v.frequency = pitchOf(pitch, where);
      if (v.frequency <= 0) throw std::runtime_error(where + ": bad pitch '" + pitch + "'");
      if (directive == "glide") v.endFrequency = number(fields, where, "an end frequency");
      v.start = number(fields, where, "a start time");
      v.duration = number(fields, where, "a duration");
      v.gain = number(fields, where, "a gain");
      recipe.voices.push_back(v);
    } else if (directive == "seq") {
      parseSeq(fields, where, recipe);
    } else {
      throw std::runtime_error(where + ": unknown directive '" + directive + "'");
    }
  }
  if (recipe.length <= 0) throw std::runtime_error(name + ": no length or loop given");
  if (recipe.voices.empty()) throw std::runtime_error(name + ": no notes");
  return recipe;
}

std::vector<float> render(const Recipe& recipe) {
  const auto total = static_cast<size_t>(std::llround(recipe.length * kSampleRate));
  std::vector<double> mix(total, 0.0);
  Noise noise(12345);
  // Voices are summed in doubles without a limit, since the mix may pass 1 before it is scaled.
  for (const auto& v : recipe.voices) {
    const auto first = static_cast<size_t>(std::llround(v.start * kSampleRate));
    const auto count =
        static_cast<size_t>(std::ceil((v.duration + releaseOf(v.instrument)) * kSampleRate));
    Filters filters;
    for (size_t n = 0; n < count; ++n) {
      size_t at = first + n;
      if (at >= total) {
        if (!recipe.loop) break;
        at %= total;  // the loop's tail rings on over its own beginning
      }
      mix[at] += v.gain * sampleOf(v, static_cast<double>(n) / kSampleRate, noise, filters);
    }
  }
  double loudest = 0;
  for (double s : mix) loudest = std::max(loudest, std::fabs(s));
  // A silent mix keeps scale 0 instead of dividing by zero.
  const double scale = loudest > 0 ? recipe.peak / loudest : 0;
  if (!recipe.loop) {
    // A sound that starts or stops mid-swing clicks: the first 3 ms fade in, the last 20 ms out.
    const size_t fadeIn = std::min(total, static_cast<size_t>(kSampleRate * 3 / 1000));
    // The first sample is multiplied by 0, and the fade-out does the same to the last. Both
    // lengths are capped at the total, so a very short sound stays within the buffer.
    for (size_t n = 0; n < fadeIn; ++n) mix[n] *= static_cast<double>(n) / fadeIn;
    const size_t fadeOut = std::min(total, static_cast<size_t>(kSampleRate / 50));
    for (size_t n = 0; n < fadeOut; ++n) mix[total - 1 - n] *= static_cast<double>(n) / fadeOut;
  }
  std::vector<float> samples(total);
  for (size_t n = 0; n < total; ++n) samples[n] = static_cast<float>(mix[n] * scale);
  return samples;
}

}  // namespace synth

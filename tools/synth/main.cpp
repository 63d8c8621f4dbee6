// Renders a sound recipe into a 16-bit mono WAV file at 44.1 kHz.
//
//   asset_synth RECIPE.synth OUT.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "Synth.h"

namespace {

// Writes the lowest byte first, as WAV requires, whatever the machine's own order: 44100 in 4
// bytes is 44 AC 00 00.
void put(std::ofstream& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void writeWav(const std::string& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out << "RIFF";
  // The 36 bytes are "WAVE" (4), the format chunk (8 + 16) and the data chunk's header (8).
  put(out, 36 + dataBytes, 4);
  out << "WAVEfmt ";
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, 1, 2);  // mono
  put(out, synth::kSampleRate, 4);
  put(out, synth::kSampleRate * 2, 4);
  put(out, 2, 2);
  put(out, 16, 2);
  out << "data";
  put(out, dataBytes, 4);
  for (float s : samples) {
    // Clamped before scaling so the value fits 16 bits: 1.0 gives 32767 and -1.0 gives -32767.
    const auto value = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
    put(out, static_cast<uint16_t>(value), 2);
  }
  if (!out) throw std::runtime_error(path + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: asset_synth RECIPE.synth OUT.wav\n";
    return 2;
  }
  try {
    std::ifstream in(argv[1]);
    if (!in) throw std::runtime_error(std::string(argv[1]) + ": cannot open");
    // Parsing and rendering finish before writeWav opens the output, so a bad recipe leaves an
    // existing file untouched.
    writeWav(argv[2], synth::render(synth::parseRecipe(in, argv[1])));
  } catch (const std::exception& error) {
    std::cerr << "asset_synth: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

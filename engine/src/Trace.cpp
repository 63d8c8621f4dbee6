#include "engine/Trace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace engine {

void Trace::record(const std::string& kind, const std::string& words) {
  // The host may log from its own thread; lines must not interleave.
  static std::mutex writing;
  const std::lock_guard<std::mutex> lock(writing);
  if (!sink_) return;
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", clock_ ? clock_() : 0.0);
  std::string line = std::string(time) + " " + kind;
  if (!words.empty()) line += " " + words;
  sink_(line);
}

std::string Trace::number(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  if (value == 0) return "0";
  // Values that came from a float (volumes, positions) print as that float's shortest form.
  const bool fromFloat = static_cast<double>(static_cast<float>(value)) == value;
  char text[400];
  // Fixed notation with the fewest decimals that read back as the same number.
  for (int decimals = 0; decimals <= 40; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    const double back = std::strtod(text, nullptr);
    const bool same =
        fromFloat ? static_cast<float>(back) == static_cast<float>(value) : back == value;
    if (same) return text;
  }
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace engine

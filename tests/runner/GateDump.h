// Reads the share gate out of a dump, as a grown-up reads it off the screen: the sum, and where
// on the view its keys, its clear key and its cross are.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "Json.h"

namespace runner_test {

struct ViewPoint {
  float x = 0;
  float y = 0;
};

struct GateOnScreen {
  int first = 0;
  int second = 0;
  /// The key of each digit, by digit.
  std::array<ViewPoint, 10> keys{};
  ViewPoint clear;
  ViewPoint cross;
  int total() const { return first + second; }
};

/// The gate shown in `dump` (a dump of a view `viewHeight` pixels high, design units one to a
/// pixel), or nothing when none is shown.
std::optional<GateOnScreen> gateIn(const Json& dump, float viewHeight = 768);

/// Script lines that tap `at` at time `time` (seconds), down and up 0.05 s apart.
std::string tapLines(double time, ViewPoint at);

/// Script lines that type `value` as two digits on `gate`'s keys from time `time`, a key every
/// 0.2 s.
std::string typeLines(double time, const GateOnScreen& gate, int value);

}  // namespace runner_test

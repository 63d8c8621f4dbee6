// Reads the share gate out of a dump, as a grown-up reads it off the screen: the sum, and where
// on the view its right answer and its cross are.
#pragma once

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
  ViewPoint right;
  ViewPoint wrong;
  ViewPoint cross;
};

/// The gate shown in `dump` (a dump of a view `viewHeight` pixels high, design units one to a
/// pixel), or nothing when none is shown.
std::optional<GateOnScreen> gateIn(const Json& dump, float viewHeight = 768);

/// Script lines that tap `at` at time `time` (seconds), down and up 0.05 s apart.
std::string tapLines(double time, ViewPoint at);

}  // namespace runner_test

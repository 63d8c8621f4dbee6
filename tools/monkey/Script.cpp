/*
 * Builds the replay script as text, one line per event: the frame's time, a verb and, for touches,
 * the view point. Times and coordinates are rounded in ways a reader of the text can reproduce, so
 * callers should feed the game the rounded values too. Lines are only appended, so they stand in
 * call order.
 */
#include "Script.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/HeadlessRunner.h"

namespace monkey {

namespace {

std::string twoDecimals(float value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  return text;
}

}  // namespace

std::string frameTime(long frame) {
  // Rounded down to the microsecond: never after the frame's start, long after the one before.
  const double start = static_cast<double>(frame) * engine::HeadlessRunner::kFrameSeconds;
  // Frame 1 at 1/60 s starts at 16666.67 microseconds and is written 0.016666; plain rounding
  // would give 0.016667, just after the start.
  const double micros = std::floor(start * 1e6);
  char text[48];
  std::snprintf(text, sizeof text, "%.6f", micros / 1e6);
  return text;
}

float scriptCoordinate(float value) {
  return static_cast<float>(std::strtod(twoDecimals(value).c_str(), nullptr));
}

void Script::restart(const std::string& header) {
  text_.clear();
  comment(header);
}

void Script::add(const Event& event, long frame) {
  text_ += frameTime(frame);
  switch (event.kind) {
    case Event::Kind::Down:
      text_ += " down ";
      break;
    case Event::Kind::Move:
      text_ += " move ";
      break;
    case Event::Kind::Up:
      text_ += " up ";
      break;
    case Event::Kind::Back:
      // Key and background lines end here, without a point.
      text_ += " key back\n";
      return;
    case Event::Kind::Background:
      text_ += " background\n";
      return;
    case Event::Kind::Foreground:
      text_ += " foreground\n";
      return;
  }
  text_ += twoDecimals(event.view.x) + " " + twoDecimals(event.view.y) + "\n";
}

// Gives each line of a multi-line text its own "# "; an empty text still yields one comment line.
void Script::comment(const std::string& text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    text_ += "# " + text.substr(start, end == std::string::npos ? end : end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void Script::dumpAndQuit(long frame, const std::string& file) {
  text_ += frameTime(frame) + " dump " + file + "\n";
  text_ += frameTime(frame) + " quit\n";
}

}  // namespace monkey

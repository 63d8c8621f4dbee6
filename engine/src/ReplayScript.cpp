#include "engine/ReplayScript.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/PngCodec.h"

namespace engine {

namespace {

using Kind = ReplayEvent::Kind;

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

/// The words of one line, up to a `#` that starts a word.
std::vector<std::string_view> splitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') break;
    std::size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

/// A plain decimal: optional '-', digits, optionally '.' and more digits. No exponent, no
/// locale, no "inf" or "nan".
std::optional<double> parseDecimal(std::string_view word, bool allowNegative) {
  std::size_t i = 0;
  if (allowNegative && i < word.size() && word[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < word.size() && isDigit(word[i])) ++i, ++digits;
  if (digits == 0) return std::nullopt;
  if (i < word.size() && word[i] == '.') {
    ++i;
    std::size_t fraction = 0;
    while (i < word.size() && isDigit(word[i])) ++i, ++fraction;
    if (fraction == 0) return std::nullopt;
  }
  if (i != word.size()) return std::nullopt;
  // Digits and a point only; the program keeps the C locale, whose point this is.
  const std::string text(word);
  return std::strtod(text.c_str(), nullptr);
}

bool endsWith(std::string_view word, std::string_view suffix) {
  if (word.size() <= suffix.size()) return false;
  std::string_view tail = word.substr(word.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

bool hasControlCharacters(std::string_view word) {
  for (char c : word) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  }
  return false;
}

std::string quoted(std::string_view word) {
  constexpr std::size_t kShown = 40;
  std::string shown(word.substr(0, kShown));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (word.size() > kShown) shown += "...";
  return "'" + shown + "'";
}

struct LineParser {
  std::vector<std::string_view> words;
  ReplayEvent event;
  std::string error;

  bool fail(std::string message) {
    error = std::move(message);
    return false;
  }

  bool expectCount(std::size_t count, std::string_view what) {
    if (words.size() < count)
      return fail("'" + std::string(words[1]) + "' needs " + std::string(what));
    if (words.size() > count) {
      return fail("unexpected " + quoted(words[count]) + " after '" + std::string(words[1]) +
                  "' (expected " + std::string(what) + ")");
    }
    return true;
  }

  // X and Y, then an optional finger number.
  bool parseTouch() {
    constexpr std::string_view what = "X and Y in view pixels and an optional finger number";
    if (!expectCount(words.size() > 4 ? 5 : 4, what)) return false;
    if (!parsePosition()) return false;
    return words.size() < 5 || parseFinger(words[4]);
  }

  bool parseFinger(std::string_view word) {
    const bool digits = !word.empty() && word.size() <= 2 &&
                        std::all_of(word.begin(), word.end(), [](char c) { return isDigit(c); });
    const int finger = digits ? std::stoi(std::string(word)) : -1;
    if (finger < 0 || finger > ReplayLimits::kMaxFinger) {
      return fail("finger " + quoted(word) + " is not a whole number from 0 to " +
                  std::to_string(ReplayLimits::kMaxFinger));
    }
    event.finger = finger;
    return true;
  }

  bool parsePosition() {
    float xy[2];
    for (int i = 0; i < 2; ++i) {
      std::string_view word = words[2 + static_cast<std::size_t>(i)];
      std::optional<double> value = parseDecimal(word, true);
      if (!value) return fail("coordinate " + quoted(word) + " is not a number");
      if (*value > ReplayLimits::kMaxCoordinate || *value < -ReplayLimits::kMaxCoordinate) {
        return fail("coordinate " + quoted(word) + " is out of range");
      }
      xy[i] = static_cast<float>(*value);
    }
    event.position = {xy[0], xy[1]};
    return true;
  }

  bool parseFile(std::string_view extension) {
    std::string what = "a file name ending in " + std::string(extension);
    if (!expectCount(3, what)) return false;
    std::string_view file = words[2];
    if (!endsWith(file, extension) || hasControlCharacters(file)) {
      return fail(quoted(file) + " is not " + what);
    }
    // Outputs land in the run's folder and nowhere else.
    if (file.find_first_of("/\\") != std::string_view::npos || file.front() == '.') {
      return fail(quoted(file) + " is not a plain file name (no folder, not hidden)");
    }
    event.file = std::string(file);
    return true;
  }

  bool parseEvent() {
    std::string_view name = words[1];
    if (name == "down" || name == "move" || name == "up") {
      event.kind = name == "down" ? Kind::Down : name == "move" ? Kind::Move : Kind::Up;
      return parseTouch();
    }
    if (name == "key") {
      event.kind = Kind::KeyBack;
      if (words.size() < 3) return fail("'key' needs the key name 'back'");
      if (words[2] != "back") return fail("unknown key " + quoted(words[2]) + " (only 'back')");
      return expectCount(3, "only the key name 'back'");
    }
    if (name == "screenshot") {
      event.kind = Kind::Screenshot;
      return parseFile(".png");
    }
    if (name == "dump") {
      event.kind = Kind::Dump;
      return parseFile(".json");
    }
    if (name == "background" || name == "foreground" || name == "quit") {
      event.kind = name == "background"   ? Kind::Background
                   : name == "foreground" ? Kind::Foreground
                                          : Kind::Quit;
      return expectCount(2, "nothing more");
    }
    return fail("unknown event " + quoted(name) +
                " (expected down, move, up, key back, background, foreground, screenshot, "
                "dump or quit)");
  }

  bool parse(double previousTime) {
    std::optional<double> time = parseDecimal(words[0], false);
    if (!time) {
      return fail("the line must start with a time in seconds (such as 0 or 1.25), not " +
                  quoted(words[0]));
    }
    if (*time > ReplayLimits::kMaxTime) {
      return fail("time " + quoted(words[0]) + " is later than the limit of " +
                  std::to_string(static_cast<int>(ReplayLimits::kMaxTime)) + " seconds");
    }
    if (*time < previousTime) {
      return fail("time " + quoted(words[0]) + " is earlier than the event before it");
    }
    event.time = *time;
    if (words.size() < 2) return fail("an event must follow the time");
    return parseEvent();
  }
};

// Counts a script's outputs; an error once one goes past the limits.
struct OutputBudget {
  double viewPixels;
  std::size_t screenshots = 0, dumps = 0;

  std::string charge(const ReplayEvent& event) {
    if (event.kind == Kind::Dump && ++dumps > ReplayLimits::kMaxDumps) {
      return "the script asks for more than " + std::to_string(ReplayLimits::kMaxDumps) + " dumps";
    }
    if (event.kind != Kind::Screenshot) return {};
    // A screenshot is a picture: no larger than the core reads one.
    if (viewPixels > static_cast<double>(kMaxPicturePixels)) {
      return "a screenshot of the view would hold more than " + std::to_string(kMaxPicturePixels) +
             " pixels, the most a picture may";
    }
    if (++screenshots > ReplayLimits::kMaxScreenshots) {
      return "the script asks for more than " + std::to_string(ReplayLimits::kMaxScreenshots) +
             " screenshots";
    }
    if (static_cast<double>(screenshots) * viewPixels > ReplayLimits::kMaxPixelsWritten) {
      return "the script's screenshots would hold more than " +
             std::to_string(static_cast<long long>(ReplayLimits::kMaxPixelsWritten)) + " pixels";
    }
    return {};
  }
};

}  // namespace

ReplayParseResult parseReplayScript(std::string_view text, Size viewPixels) {
  ReplayParseResult result;
  if (text.size() > ReplayLimits::kMaxTextBytes) {
    result.error =
        "the script is larger than " + std::to_string(ReplayLimits::kMaxTextBytes >> 20) + " MiB";
    return result;
  }
  double previousTime = 0;
  int lineNumber = 0;
  OutputBudget budget{static_cast<double>(viewPixels.width) * viewPixels.height};
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    result.errorLine = lineNumber;
    if (line.size() > ReplayLimits::kMaxLineBytes) {
      result.error =
          "the line is longer than " + std::to_string(ReplayLimits::kMaxLineBytes) + " bytes";
      return result;
    }
    LineParser parser{splitWords(line), {}, {}};
    if (parser.words.empty()) continue;
    if (result.script.events.size() == ReplayLimits::kMaxEvents) {
      result.error =
          "the script has more than " + std::to_string(ReplayLimits::kMaxEvents) + " events";
      return result;
    }
    if (!parser.parse(previousTime)) {
      result.error = std::move(parser.error);
      return result;
    }
    result.error = budget.charge(parser.event);
    if (!result.error.empty()) return result;
    parser.event.line = lineNumber;
    previousTime = parser.event.time;
    result.script.events.push_back(std::move(parser.event));
  }
  result.ok = true;
  result.errorLine = 0;
  return result;
}

}  // namespace engine

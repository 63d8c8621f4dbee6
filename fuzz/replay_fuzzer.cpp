// Replay scripts: the parser either gives events that keep its promises or names a line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "engine/ReplayScript.h"

namespace {

bool endsWithIgnoringCase(const std::string& word, std::string_view suffix) {
  if (word.size() <= suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = word[word.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Kind = engine::ReplayEvent::Kind;
  using Limits = engine::ReplayLimits;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The largest view: its screenshots reach the pixel cap soonest.
  const engine::Size view{8192, 8192};
  const engine::ReplayParseResult result = engine::parseReplayScript(text, view);
  if (!result.ok) {
    FUZZ_CHECK(!result.error.empty());
    FUZZ_CHECK(result.errorLine >= 0);
    return 0;
  }
  FUZZ_CHECK(result.error.empty() && result.errorLine == 0);
  FUZZ_CHECK(result.script.events.size() <= Limits::kMaxEvents);
  double previousTime = 0;
  int previousLine = 0;
  std::size_t screenshots = 0, dumps = 0;
  for (const engine::ReplayEvent& event : result.script.events) {
    screenshots += event.kind == Kind::Screenshot;
    dumps += event.kind == Kind::Dump;
    FUZZ_CHECK(std::isfinite(event.time) && event.time >= previousTime);
    FUZZ_CHECK(event.time <= Limits::kMaxTime);
    FUZZ_CHECK(event.line > previousLine);
    FUZZ_CHECK(std::isfinite(event.position.x) && std::isfinite(event.position.y));
    FUZZ_CHECK(std::fabs(event.position.x) <= Limits::kMaxCoordinate &&
               std::fabs(event.position.y) <= Limits::kMaxCoordinate);
    if (event.kind == Kind::Screenshot) FUZZ_CHECK(endsWithIgnoringCase(event.file, ".png"));
    if (event.kind == Kind::Dump) FUZZ_CHECK(endsWithIgnoringCase(event.file, ".json"));
    if (!event.file.empty()) FUZZ_CHECK(event.file.front() != '#');
    for (const char c : event.file) {
      FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7f);
    }
    previousTime = event.time;
    previousLine = event.line;
  }
  FUZZ_CHECK(screenshots <= Limits::kMaxScreenshots && dumps <= Limits::kMaxDumps);
  FUZZ_CHECK(screenshots * double(view.width) * view.height <= Limits::kMaxPixelsWritten);
  return 0;
}

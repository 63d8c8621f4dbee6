#include "GateDump.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace runner_test {

namespace {

// The number that a node's digit pictures spell, left to right, with the plus as a split.
std::vector<int> numbersUnder(const Json& node) {
  std::vector<std::pair<double, std::string>> glyphs;
  for (const Json& child : node["children"].items) {
    const std::string picture =
        child["picture"].type == Json::Type::String ? child["picture"].text : "";
    if (picture.rfind("HostDigit", 0) == 0)
      glyphs.emplace_back(child["x"].number, picture.substr(9, 1));
    if (picture == "HostPlus.png") glyphs.emplace_back(child["x"].number, "+");
  }
  std::sort(glyphs.begin(), glyphs.end());
  std::vector<int> numbers(1, 0);
  for (const auto& [x, glyph] : glyphs) {
    if (glyph == "+") {
      numbers.push_back(0);
    } else {
      numbers.back() = numbers.back() * 10 + (glyph[0] - '0');
    }
  }
  return numbers;
}

bool holdsPicture(const Json& node, const std::string& picture) {
  for (const Json& child : node["children"].items) {
    if (child["picture"].type == Json::Type::String && child["picture"].text == picture)
      return true;
  }
  return false;
}

}  // namespace

std::optional<GateOnScreen> gateIn(const Json& dump, float viewHeight) {
  for (const Json& overlay : dump["children"].items) {
    if (!holdsPicture(overlay, "HostSend.png")) continue;
    const std::vector<int> sum = numbersUnder(overlay);
    if (sum.size() != 2) return std::nullopt;
    GateOnScreen gate{sum[0], sum[1], {}, {}, {}};
    bool found = false;
    for (const Json& menu : overlay["children"].items) {
      for (const Json& button : menu["children"].items) {
        const ViewPoint at{
            static_cast<float>(overlay["x"].number + menu["x"].number + button["x"].number),
            viewHeight -
                static_cast<float>(overlay["y"].number + menu["y"].number + button["y"].number)};
        if (button["picture"].text == "HostNo.png") gate.cross = at;
        if (button["picture"].text != "HostAnswer.png") continue;
        const std::vector<int> answer = numbersUnder(button);
        if (answer.size() == 1 && answer[0] == gate.first + gate.second) {
          gate.right = at;
          found = true;
        } else {
          gate.wrong = at;
        }
      }
    }
    if (found) return gate;
  }
  return std::nullopt;
}

std::string tapLines(double time, ViewPoint at) {
  const std::string where = " " + std::to_string(static_cast<int>(at.x)) + " " +
                            std::to_string(static_cast<int>(at.y)) + "\n";
  return std::to_string(time) + " down" + where + std::to_string(time + 0.05) + " up" + where;
}

}  // namespace runner_test

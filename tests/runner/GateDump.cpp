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
    GateOnScreen gate;
    gate.first = sum[0];
    gate.second = sum[1];
    int keys = 0;
    for (const Json& menu : overlay["children"].items) {
      for (const Json& button : menu["children"].items) {
        const ViewPoint at{
            static_cast<float>(overlay["x"].number + menu["x"].number + button["x"].number),
            viewHeight -
                static_cast<float>(overlay["y"].number + menu["y"].number + button["y"].number)};
        if (button["picture"].text == "HostNo.png") gate.cross = at;
        if (button["picture"].text == "HostClear.png") gate.clear = at;
        if (button["picture"].text != "HostKey.png") continue;
        const std::vector<int> digit = numbersUnder(button);
        if (digit.size() != 1 || digit[0] > 9) continue;
        gate.keys[static_cast<std::size_t>(digit[0])] = at;
        ++keys;
      }
    }
    if (keys == 10) return gate;
  }
  return std::nullopt;
}

std::string tapLines(double time, ViewPoint at) {
  const std::string where = " " + std::to_string(static_cast<int>(at.x)) + " " +
                            std::to_string(static_cast<int>(at.y)) + "\n";
  return std::to_string(time) + " down" + where + std::to_string(time + 0.05) + " up" + where;
}

std::string typeLines(double time, const GateOnScreen& gate, int value) {
  return tapLines(time, gate.keys[static_cast<std::size_t>(value / 10 % 10)]) +
         tapLines(time + 0.2, gate.keys[static_cast<std::size_t>(value % 10)]);
}

}  // namespace runner_test

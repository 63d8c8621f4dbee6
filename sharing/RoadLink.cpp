#include "RoadLink.h"

#include "Base64Url.h"

namespace sharing {

namespace {

constexpr std::string_view kSpace = " \t\r\n\f\v";
// None of these is a code's character, so none is lost from the code's end.
constexpr std::string_view kLeadingWrap = "<([{\"'";
constexpr std::string_view kTrailingWrap = ">)]}\"'.,;:!?";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  const std::size_t begin = text.find_first_not_of(kLeadingWrap);
  if (begin == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(kTrailingWrap);
  return end < begin ? std::string_view{} : text.substr(begin, end - begin + 1);
}

bool isPlainAddress(std::string_view address) {
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

}  // namespace

std::string roadLink(std::string_view base, std::string_view code) {
  std::string link(base.substr(0, base.find('#')));
  link += '#';
  link += kRoadFragmentKey;
  link += code;
  return link;
}

std::optional<std::string> findRoadCode(std::string_view text) {
  text = trimmed(text);
  std::string_view fragment = text;
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    if (!isPlainAddress(text.substr(0, hash))) return std::nullopt;
    fragment = text.substr(hash + 1);
  }
  if (fragment.substr(0, kRoadFragmentKey.size()) != kRoadFragmentKey) return std::nullopt;
  const std::string_view code = fragment.substr(kRoadFragmentKey.size());
  if (code.empty() || !isBase64UrlText(code)) return std::nullopt;
  return std::string(code);
}

}  // namespace sharing

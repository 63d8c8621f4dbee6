#include "Base64Url.h"

#include <array>

namespace sharing {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> valueTable() {
  std::array<int, 256> values{};
  values.fill(kNotInAlphabet);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return values;
}

constexpr std::array<int, 256> kValues = valueTable();

int valueOf(char c) {
  return kValues[static_cast<unsigned char>(c)];
}

}  // namespace

std::string encodeBase64Url(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (std::uint8_t byte : bytes) {
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text.push_back(kAlphabet[(bits >> held) & 0x3f]);
    }
  }
  if (held > 0) text.push_back(kAlphabet[(bits << (6 - held)) & 0x3f]);
  return text;
}

bool isBase64UrlText(std::string_view text) {
  for (char c : text) {
    if (valueOf(c) == kNotInAlphabet) return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> decodeBase64Url(std::string_view text) {
  if (text.size() % 4 == 1 || !isBase64UrlText(text)) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    bits = (bits << 6) | static_cast<std::uint32_t>(valueOf(c));
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  return bytes;
}

bool hasCleanEnd(std::string_view text) {
  // The last character holds 2 (4n + 2) or 4 (4n + 3) bits past the last whole byte.
  const std::size_t spareBits = text.size() % 4 == 2 ? 4 : text.size() % 4 == 3 ? 2 : 0;
  if (spareBits == 0) return true;
  const int last = valueOf(text.back());
  return last != kNotInAlphabet && (last & ((1 << spareBits) - 1)) == 0;
}

}  // namespace sharing

// Base64url without padding: bytes as text safe in a link's fragment, a chat message or a file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sharing {

/// `bytes` in the URL-safe alphabet (A-Z a-z 0-9 - _), no padding.
std::string encodeBase64Url(std::span<const std::uint8_t> bytes);

/// True when every character of `text` is one of the URL-safe alphabet.
bool isBase64UrlText(std::string_view text);

/// The bytes of `text`; nothing when it holds a character outside the alphabet or its length
/// leaves a lone character (4n + 1). The bits after the last whole byte are let go.
std::optional<std::vector<std::uint8_t>> decodeBase64Url(std::string_view text);

/// True when the bits after the last whole byte of `text` are zero, as encodeBase64Url writes
/// them: each byte string has exactly one such text.
bool hasCleanEnd(std::string_view text);

}  // namespace sharing

// Links that carry a road: the page's own address with the road's code in its fragment
// (BASE#road=CODE), which never reaches a server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sharing {

/// What comes before the code in a link's fragment.
inline constexpr std::string_view kRoadFragmentKey = "road=";

/// `base` (the page's address; a fragment it has already is dropped) with `code` in its fragment.
std::string roadLink(std::string_view base, std::string_view code);

/// The code in `text`: a link, or its fragment alone ("#road=CODE", "road=CODE"), as chat apps
/// pass them on: whitespace around it, brackets or quotes around it and punctuation after it are
/// let go. Nothing when the fragment is not exactly the key and a code's characters (another
/// parameter, a space inside), or the address has whitespace or control characters.
std::optional<std::string> findRoadCode(std::string_view text);

}  // namespace sharing

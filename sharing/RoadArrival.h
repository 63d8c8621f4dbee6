// Roads arriving while the game runs: a link the page was opened with or moved to, a .footprints
// file the grown-up chose. Every code is decoded and checked here; only whole, sound roads wait
// in the inbox, and a refusal is noted there for the grown-ups' corner to show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "RoadInbox.h"

namespace sharing {

/// What came of one arrival: the roads now waiting, or none and why (one line for the log).
struct Arrival {
  std::size_t roads = 0;
  std::string fault;
};

/// The road of `text` (a link or its fragment, as findRoadCode reads them) into
/// `inbox`; a text with no code or a code that fails notes a refusal and adds nothing.
Arrival receiveRoadLink(std::string_view text, RoadInbox& inbox);

/// The roads of a .footprints file's `text` into `inbox`, all of them or, when any line fails,
/// none and a refusal noted.
Arrival receiveRoadsFile(std::string_view text, RoadInbox& inbox);

}  // namespace sharing

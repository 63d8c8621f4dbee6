// Drawn roads for the sharing tests, their points on the code's grid so a round trip gives them
// back exactly, and a maker of hand-built codes for the ones the game never writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DrawnRoad.h"

namespace sharing_test {

/// Three strokes of 40 points in all: a road, a branch from its middle, one from its end.
DrawnRoad typicalRoad();

/// The largest road: every stroke and every point the limits allow, with long steps.
DrawnRoad largestRoad();

/// A straight stroke of `points` points from (x0, y0) in steps of (dx, dy).
RoadStroke line(float x0, float y0, float dx, float dy, std::size_t points);

/// A code of `bytes` after its version byte: the version, the length of the rest, the bytes and
/// their checksum, as a version 1 writer lays them out.
std::string handMadeCode(std::uint8_t version, const std::vector<std::uint8_t>& body);

}  // namespace sharing_test

#include "TestRoads.h"

#include <zlib.h>

#include "Base64Url.h"

namespace sharing_test {

RoadStroke line(float x0, float y0, float dx, float dy, std::size_t points) {
  RoadStroke stroke;
  for (std::size_t i = 0; i < points; ++i) {
    stroke.push_back({x0 + dx * static_cast<float>(i), y0 + dy * static_cast<float>(i)});
  }
  return stroke;
}

DrawnRoad typicalRoad() {
  DrawnRoad road;
  road.ground = RoadGround::Farm;
  RoadStroke main;
  for (int i = 0; i < 20; ++i) {
    // A wavy road across the board, points about 40 units apart.
    main.push_back({100.0f + 38.0f * static_cast<float>(i), 300.0f + ((i % 4) - 2) * 22.0f});
  }
  road.strokes = {main, line(480, 300, 16, 28, 12), line(822, 322, -6, 30, 8)};
  return road;
}

DrawnRoad largestRoad() {
  DrawnRoad road;
  road.ground = RoadGround::Winter;
  for (std::size_t s = 0; s < kMaxRoadStrokes; ++s) {
    RoadStroke stroke;
    for (std::size_t i = 0; i < kMaxStrokePoints; ++i) {
      // Across the whole board and back: every step longer than one byte holds.
      stroke.push_back({i % 2 ? 1024.0f : 0.0f, (i + s) % 3 ? 768.0f : 0.0f});
    }
    road.strokes.push_back(stroke);
  }
  road.finish = LevelPoint{1024, 768};
  return road;
}

std::string handMadeCode(std::uint8_t version, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> code{version};
  const std::size_t length = body.size() + 4;
  if (length >= 0x80) code.push_back(static_cast<std::uint8_t>(0x80 | (length & 0x7f)));
  code.push_back(static_cast<std::uint8_t>(length >= 0x80 ? length >> 7 : length));
  code.insert(code.end(), body.begin(), body.end());
  const auto checksum =
      static_cast<std::uint32_t>(crc32(0, code.data(), static_cast<uInt>(code.size())));
  for (int shift = 24; shift >= 0; shift -= 8) {
    code.push_back(static_cast<std::uint8_t>(checksum >> shift));
  }
  return sharing::encodeBase64Url(code);
}

}  // namespace sharing_test

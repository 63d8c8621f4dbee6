#include "RoadRecord.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'F', 'T', 'R', 'D'};
constexpr float kBoardWidth = 1024.0f;
constexpr float kBoardHeight = 768.0f;
// Positions are kept as 16-bit counts of grid steps: the board's width fits.
constexpr float kMostCoordinate = 65535.0f / RoadRecord::kGrid;

std::uint32_t checksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

bool onBoard(LevelPoint p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0 &&
         p.x <= std::min(kBoardWidth, kMostCoordinate) && p.y <= kBoardHeight;
}

int angleCode(int angle) {
  return angle % 90 == 0 && angle >= 0 && angle <= 270 ? angle / 90 : -1;
}

class Writer {
 public:
  void byte(std::size_t value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
  void coordinate(float value) {
    const auto steps = static_cast<std::uint32_t>(std::lround(value * RoadRecord::kGrid));
    byte(steps >> 8);
    byte(steps & 0xFF);
  }
  void point(LevelPoint p) {
    coordinate(p.x);
    coordinate(p.y);
  }
  std::vector<std::uint8_t> finish() {
    const std::uint32_t sum = checksum(bytes_);
    for (int shift = 24; shift >= 0; shift -= 8) byte((sum >> shift) & 0xFF);
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_{kMagic.begin(), kMagic.end()};
};

// Reads in order; the first thing missing or wrong stops it with a reason.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void refuse(const std::string& why) {
    if (ok()) error_ = why;
  }
  bool atEnd() const { return at_ == bytes_.size(); }
  int byte() {
    if (at_ >= bytes_.size()) {
      refuse("cut short");
      return 0;
    }
    return bytes_[at_++];
  }
  int count(int least, int most, const char* what) {
    const int value = byte();
    if (ok() && (value < least || value > most)) {
      refuse(std::string(what) + " " + std::to_string(value) + " outside " + std::to_string(least) +
             " to " + std::to_string(most));
    }
    return value;
  }
  LevelPoint point(const char* what) {
    const LevelPoint p{coordinate(), coordinate()};
    if (ok() && !onBoard(p)) refuse(std::string(what) + " off the board");
    return p;
  }
  int angle(const char* what) { return count(0, 3, what) * 90; }

 private:
  float coordinate() {
    const int high = byte();
    const int low = byte();
    return static_cast<float>(high * 256 + low) / RoadRecord::kGrid;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::string error_;
};

LevelMarker readMarker(Reader& in, const char* what) {
  const LevelPoint at = in.point(what);
  return {at, in.angle(what)};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> RoadRecord::encode() const {
  const auto ground = static_cast<std::size_t>(road.ground);
  if (ground >= kRoadGroundCount || road.strokes.empty() || road.strokes.size() > kMaxRoadStrokes ||
      guidePoints.size() < 2 || guidePoints.size() > kMaxGuidePoints) {
    return std::nullopt;
  }
  Writer out;
  out.byte(kVersion);
  out.byte(ground);
  out.byte(road.strokes.size());
  for (const RoadStroke& stroke : road.strokes) {
    if (stroke.size() < 2 || stroke.size() > kMaxStrokePoints) return std::nullopt;
    out.byte(stroke.size());
    for (LevelPoint p : stroke) {
      if (!onBoard(p)) return std::nullopt;
      out.point(p);
    }
  }
  out.byte(road.finish ? 1 : 0);
  if (road.finish) {
    if (!onBoard(*road.finish)) return std::nullopt;
    out.point(*road.finish);
  }
  out.byte(guidePoints.size());
  for (std::size_t i = 0; i < guidePoints.size(); ++i) {
    const GuidePoint& g = guidePoints[i];
    if (g.slot != static_cast<int>(i) + 1 || angleCode(g.angle) < 0 || !onBoard({g.x, g.y})) {
      return std::nullopt;
    }
    out.point({g.x, g.y});
    out.byte(static_cast<std::size_t>(angleCode(g.angle)));
  }
  for (const LevelMarker& marker : {start, finish}) {
    if (angleCode(marker.angle) < 0 || !onBoard(marker.position)) return std::nullopt;
    out.point(marker.position);
    out.byte(static_cast<std::size_t>(angleCode(marker.angle)));
  }
  std::vector<std::uint8_t> bytes = out.finish();
  if (bytes.size() > kMaxBytes) return std::nullopt;
  return bytes;
}

RoadRecordRead decodeRoadRecord(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kHeader = kMagic.size() + 1;
  if (bytes.size() > RoadRecord::kMaxBytes) return {std::nullopt, "larger than a record"};
  if (bytes.size() < kHeader + 4 || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return {std::nullopt, "not a road record"};
  }
  if (bytes[kMagic.size()] != RoadRecord::kVersion) {
    return {std::nullopt, "version " + std::to_string(bytes[kMagic.size()]) + " is not " +
                              std::to_string(RoadRecord::kVersion)};
  }
  const std::size_t body = bytes.size() - 4;
  std::uint32_t stored = 0;
  for (std::size_t i = body; i < bytes.size(); ++i) stored = (stored << 8) | bytes[i];
  if (stored != checksum(bytes.first(body))) return {std::nullopt, "checksum does not match"};

  Reader in(bytes.subspan(kHeader, body - kHeader));
  RoadRecord record;
  record.road.ground = static_cast<RoadGround>(in.count(0, kRoadGroundCount - 1, "ground"));
  const int strokes = in.count(1, kMaxRoadStrokes, "strokes");
  for (int s = 0; s < strokes && in.ok(); ++s) {
    const int points = in.count(2, kMaxStrokePoints, "stroke points");
    RoadStroke& stroke = record.road.strokes.emplace_back();
    for (int i = 0; i < points && in.ok(); ++i) stroke.push_back(in.point("a stroke point"));
  }
  if (in.count(0, 1, "finish flag") == 1) record.road.finish = in.point("the finish");
  const int guides = in.count(2, RoadRecord::kMaxGuidePoints, "guide points");
  for (int i = 0; i < guides && in.ok(); ++i) {
    const LevelPoint at = in.point("a guide point");
    record.guidePoints.push_back({i + 1, at.x, at.y, in.angle("a guide angle")});
  }
  record.start = readMarker(in, "the start marker");
  record.finish = readMarker(in, "the finish marker");
  if (in.ok() && !in.atEnd()) in.refuse("bytes after the record");
  if (!in.ok()) return {std::nullopt, in.error()};
  return {std::move(record), {}};
}

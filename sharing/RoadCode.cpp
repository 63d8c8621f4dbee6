#include "RoadCode.h"

#include <zlib.h>

#include <cmath>
#include <vector>

#include "Base64Url.h"

namespace sharing {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kFinishFlag = 0x80;
constexpr std::uint8_t kGroundMask = 0x7f;
constexpr std::size_t kChecksumBytes = 4;
// Every number a version 1 code holds fits two bytes of seven bits.
constexpr std::size_t kMaxNumberBytes = 2;
constexpr int kGridWidth = static_cast<int>(kBoardWidth) / kRoadCodeGrid;
constexpr int kGridHeight = static_cast<int>(kBoardHeight) / kRoadCodeGrid;

// The largest version 1 code: every point's steps at their longest (two bytes each), a Finish.
constexpr std::size_t kMaxBodyBytes =
    2 + kMaxRoadStrokes * (1 + kMaxStrokePoints * 4) + 2 * kMaxNumberBytes + kChecksumBytes;
constexpr std::size_t kMaxCodeBytes = 1 + kMaxNumberBytes + kMaxBodyBytes;
static_assert(kMaxRoadCodeLength == (kMaxCodeBytes * 4 + 2) / 3);
static_assert(kMaxBodyBytes < (1u << (7 * kMaxNumberBytes)));

struct GridPoint {
  int x = 0;
  int y = 0;
};

bool onBoard(LevelPoint point) {
  // Written so that a NaN fails too.
  return point.x >= 0 && point.x <= kBoardWidth && point.y >= 0 && point.y <= kBoardHeight;
}

bool onGrid(GridPoint point) {
  return point.x >= 0 && point.x <= kGridWidth && point.y >= 0 && point.y <= kGridHeight;
}

GridPoint toGrid(LevelPoint point) {
  return {static_cast<int>(std::lround(point.x / kRoadCodeGrid)),
          static_cast<int>(std::lround(point.y / kRoadCodeGrid))};
}

LevelPoint fromGrid(GridPoint point) {
  return {static_cast<float>(point.x * kRoadCodeGrid), static_cast<float>(point.y * kRoadCodeGrid)};
}

std::uint32_t checksumOf(const std::uint8_t* bytes, std::size_t size) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(size)));
}

// Seven bits a byte, low first, the top bit saying another follows.
void putNumber(Bytes& out, unsigned value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Small steps either way in one byte: 0, -1, 1, -2, 2...
unsigned zigzag(int value) {
  return value >= 0 ? static_cast<unsigned>(value) * 2 : static_cast<unsigned>(-value) * 2 - 1;
}

int unzigzag(unsigned value) {
  return (value & 1) ? -static_cast<int>((value + 1) / 2) : static_cast<int>(value / 2);
}

Bytes version1Body(const DrawnRoad& road) {
  Bytes body;
  body.push_back(static_cast<std::uint8_t>(static_cast<std::uint8_t>(road.ground) |
                                           (road.finish ? kFinishFlag : 0)));
  body.push_back(static_cast<std::uint8_t>(road.strokes.size()));
  GridPoint cursor;
  for (const RoadStroke& stroke : road.strokes) {
    body.push_back(static_cast<std::uint8_t>(stroke.size()));
    for (LevelPoint point : stroke) {
      const GridPoint next = toGrid(point);
      putNumber(body, zigzag(next.x - cursor.x));
      putNumber(body, zigzag(next.y - cursor.y));
      cursor = next;
    }
  }
  if (road.finish) {
    const GridPoint finish = toGrid(*road.finish);
    putNumber(body, static_cast<unsigned>(finish.x));
    putNumber(body, static_cast<unsigned>(finish.y));
  }
  return body;
}

/// Reads a code's bytes front to back; any read past the end marks it short.
class Reader {
 public:
  Reader(const Bytes& bytes, std::size_t begin, std::size_t end)
      : bytes_(bytes), at_(begin), end_(end) {}

  /// True once a read went past the end.
  bool isShort() const { return short_; }
  /// True once a number took more bytes than putNumber gives it (or than any number has).
  bool isOverlong() const { return overlong_; }
  bool isBroken() const { return short_ || overlong_; }
  std::size_t left() const { return end_ - at_; }
  std::size_t at() const { return at_; }

  std::uint8_t byte() {
    if (at_ == end_) {
      short_ = true;
      return 0;
    }
    return bytes_[at_++];
  }

  unsigned number() {
    unsigned value = 0;
    for (std::size_t i = 0; i < kMaxNumberBytes; ++i) {
      const std::uint8_t next = byte();
      value |= static_cast<unsigned>(next & 0x7f) << (7 * i);
      if ((next & 0x80) == 0) {
        overlong_ = overlong_ || (i > 0 && next == 0);
        return value;
      }
    }
    overlong_ = true;
    return 0;
  }

 private:
  const Bytes& bytes_;
  std::size_t at_;
  std::size_t end_;
  bool short_ = false;
  bool overlong_ = false;
};

DecodedRoad refused(RoadCodeError error) {
  return {std::nullopt, error};
}

/// The strokes, Finish and nothing more of a version 1 body whose checksum matched.
DecodedRoad readVersion1Road(Reader& in) {
  DrawnRoad road;
  const std::uint8_t head = in.byte();
  if ((head & kGroundMask) >= kRoadGroundCount) return refused(RoadCodeError::NotACode);
  road.ground = static_cast<RoadGround>(head & kGroundMask);
  const std::size_t strokes = in.byte();
  if (strokes == 0) return refused(RoadCodeError::NotACode);
  if (strokes > kMaxRoadStrokes) return refused(RoadCodeError::Oversized);
  road.strokes.resize(strokes);
  GridPoint cursor;
  for (RoadStroke& stroke : road.strokes) {
    const std::size_t points = in.byte();
    if (points < 2) return refused(RoadCodeError::NotACode);
    if (points > kMaxStrokePoints) return refused(RoadCodeError::Oversized);
    stroke.reserve(points);
    for (std::size_t i = 0; i < points; ++i) {
      cursor.x += unzigzag(in.number());
      cursor.y += unzigzag(in.number());
      if (in.isBroken()) return refused(RoadCodeError::NotACode);
      if (!onGrid(cursor)) return refused(RoadCodeError::OffTheBoard);
      stroke.push_back(fromGrid(cursor));
    }
  }
  if (head & kFinishFlag) {
    GridPoint finish;
    finish.x = static_cast<int>(in.number());
    finish.y = static_cast<int>(in.number());
    if (in.isBroken()) return refused(RoadCodeError::NotACode);
    if (!onGrid(finish)) return refused(RoadCodeError::OffTheBoard);
    road.finish = fromGrid(finish);
  }
  if (in.isBroken() || in.left() != 0) return refused(RoadCodeError::NotACode);
  return {std::move(road), RoadCodeError::None};
}

/// A version 1 code after its version byte: the length, then the checksum, then the road.
/// `cleanEnd`: the text's spare bits are zero.
DecodedRoad decodeVersion1(const Bytes& bytes, bool cleanEnd) {
  Reader head(bytes, 1, bytes.size());
  const std::size_t length = head.number();
  if (head.isShort()) return refused(RoadCodeError::Truncated);
  if (head.isOverlong()) return refused(RoadCodeError::NotACode);
  if (head.left() < length) return refused(RoadCodeError::Truncated);
  if (head.left() > length || length <= kChecksumBytes || !cleanEnd) {
    return refused(RoadCodeError::NotACode);
  }
  const std::size_t checked = bytes.size() - kChecksumBytes;
  std::uint32_t written = 0;
  for (std::size_t i = checked; i < bytes.size(); ++i) written = (written << 8) | bytes[i];
  if (checksumOf(bytes.data(), checked) != written) return refused(RoadCodeError::BadChecksum);
  Reader body(bytes, head.at(), checked);
  return readVersion1Road(body);
}

}  // namespace

RoadCodeError checkCodableRoad(const DrawnRoad& road) {
  if (road.strokes.empty()) return RoadCodeError::NotACode;
  if (road.strokes.size() > kMaxRoadStrokes) return RoadCodeError::Oversized;
  if (static_cast<std::size_t>(road.ground) >= kRoadGroundCount) return RoadCodeError::NotACode;
  for (const RoadStroke& stroke : road.strokes) {
    if (stroke.size() < 2) return RoadCodeError::NotACode;
    if (stroke.size() > kMaxStrokePoints) return RoadCodeError::Oversized;
    for (LevelPoint point : stroke) {
      if (!onBoard(point)) return RoadCodeError::OffTheBoard;
    }
  }
  if (road.finish && !onBoard(*road.finish)) return RoadCodeError::OffTheBoard;
  return RoadCodeError::None;
}

std::optional<std::string> encodeRoadCode(const DrawnRoad& road) {
  if (checkCodableRoad(road) != RoadCodeError::None) return std::nullopt;
  const Bytes body = version1Body(road);
  Bytes code{kRoadCodeVersion};
  putNumber(code, static_cast<unsigned>(body.size() + kChecksumBytes));
  code.insert(code.end(), body.begin(), body.end());
  const std::uint32_t checksum = checksumOf(code.data(), code.size());
  for (int shift = 24; shift >= 0; shift -= 8) {
    code.push_back(static_cast<std::uint8_t>(checksum >> shift));
  }
  return encodeBase64Url(code);
}

DecodedRoad decodeRoadCode(std::string_view code) {
  if (code.size() > kMaxRoadCodeLength) return refused(RoadCodeError::Oversized);
  if (code.empty() || !isBase64UrlText(code)) return refused(RoadCodeError::NotACode);
  // A lone last character holds no whole byte: the text was cut.
  if (code.size() % 4 == 1) return refused(RoadCodeError::Truncated);
  const std::optional<Bytes> bytes = decodeBase64Url(code);
  if (!bytes) return refused(RoadCodeError::NotACode);
  switch ((*bytes)[0]) {
    case 1:
      return decodeVersion1(*bytes, hasCleanEnd(code));
    default:
      return refused(RoadCodeError::WrongVersion);
  }
}

const char* describeRoadCodeError(RoadCodeError error) {
  switch (error) {
    case RoadCodeError::None:
      return "is a road";
    case RoadCodeError::NotACode:
      return "is not a road code";
    case RoadCodeError::WrongVersion:
      return "is from a newer game (a version this one does not know)";
    case RoadCodeError::BadChecksum:
      return "has a wrong checksum (it changed on the way)";
    case RoadCodeError::Truncated:
      return "is cut off";
    case RoadCodeError::Oversized:
      return "holds more than a drawn road may";
    case RoadCodeError::OffTheBoard:
      return "has a point off the board";
  }
  return "is not a road code";
}

}  // namespace sharing

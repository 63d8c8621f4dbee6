#include "FootprintsFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace sharing {

namespace {

constexpr std::string_view kCountKey = "count ";
// Header numbers: small whole numbers, no sign.
constexpr std::size_t kMaxHeaderDigits = 4;

/// The text's lines one by one, without their LF or CR LF.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}

  std::optional<std::string_view> next() {
    if (at_ >= text_.size()) return std::nullopt;
    std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(at_, end - at_);
    at_ = end + 1;
    ++number_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
  }

  /// The number of the line `next` gave last, from 1.
  std::size_t number() const { return number_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
};

std::optional<std::size_t> headerNumber(std::string_view text) {
  if (text.empty() || text.size() > kMaxHeaderDigits) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

/// The number after `key` on `line`; nothing when the line is anything else.
std::optional<std::size_t> keyedNumber(std::optional<std::string_view> line, std::string_view key) {
  if (!line || line->substr(0, key.size()) != key) return std::nullopt;
  return headerNumber(line->substr(key.size()));
}

FootprintsRead refused(FootprintsError error, std::size_t line = 0,
                       RoadCodeError roadError = RoadCodeError::None) {
  FootprintsRead read;
  read.error = error;
  read.line = line;
  read.roadError = roadError;
  return read;
}

}  // namespace

std::optional<std::string> writeFootprints(const std::vector<DrawnRoad>& roads) {
  if (roads.empty() || roads.size() > kMaxFootprintsRoads) return std::nullopt;
  std::string file = std::string(kFootprintsMagic) + std::to_string(kFootprintsVersion) + "\n" +
                     std::string(kCountKey) + std::to_string(roads.size()) + "\n";
  for (const DrawnRoad& road : roads) {
    const std::optional<std::string> code = encodeRoadCode(road);
    if (!code) return std::nullopt;
    file += *code + "\n";
  }
  return file;
}

FootprintsRead parseFootprints(std::string_view text) {
  if (text.size() > kMaxFootprintsBytes) return refused(FootprintsError::Oversized);
  Lines lines(text);
  const std::optional<std::size_t> version = keyedNumber(lines.next(), kFootprintsMagic);
  if (!version) return refused(FootprintsError::NotAFootprintsFile, 1);
  if (*version != kFootprintsVersion) return refused(FootprintsError::WrongVersion, 1);
  const std::optional<std::size_t> count = keyedNumber(lines.next(), kCountKey);
  if (!count || *count == 0) return refused(FootprintsError::NotAFootprintsFile, 2);
  if (*count > kMaxFootprintsRoads) return refused(FootprintsError::Oversized, 2);
  std::vector<DrawnRoad> roads;
  roads.reserve(*count);
  while (roads.size() < *count) {
    const std::optional<std::string_view> line = lines.next();
    if (!line) return refused(FootprintsError::Truncated);
    DecodedRoad decoded = decodeRoadCode(*line);
    if (!decoded.road) return refused(FootprintsError::BadRoad, lines.number(), decoded.error);
    roads.push_back(std::move(*decoded.road));
  }
  if (lines.next()) return refused(FootprintsError::NotAFootprintsFile, lines.number());
  FootprintsRead read;
  read.roads = std::move(roads);
  return read;
}

FootprintsRead readFootprintsFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return refused(FootprintsError::Unreadable);
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxFootprintsBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (!in && !in.eof()) return refused(FootprintsError::Unreadable);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parseFootprints(text);
}

std::string describeFootprintsFault(const FootprintsRead& read) {
  std::string where = read.line > 0 ? "line " + std::to_string(read.line) + ": " : "";
  switch (read.error) {
    case FootprintsError::None:
      return {};
    case FootprintsError::Unreadable:
      return "cannot be read";
    case FootprintsError::NotAFootprintsFile:
      return where + "is not a .footprints file of roads";
    case FootprintsError::WrongVersion:
      return where + "is from a newer game (a file version this one does not know)";
    case FootprintsError::Oversized:
      return where + "holds more than a .footprints file may";
    case FootprintsError::Truncated:
      return "is cut off: it holds fewer roads than it says";
    case FootprintsError::BadRoad:
      return where + "the road code " + describeRoadCodeError(read.roadError);
  }
  return {};
}

}  // namespace sharing

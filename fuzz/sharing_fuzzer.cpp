// Road codes, .footprints files and links, read as the game reads what it is sent. Whatever is
// taken must be a road a code can hold and must write back exactly: a code to the same code, a
// file to a file that reads back to the same codes; a link's code must come back out of a link.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FootprintsFile.h"
#include "FuzzSupport.h"
#include "RoadCode.h"
#include "RoadLink.h"

namespace {

void checkCode(std::string_view text) {
  const sharing::DecodedRoad decoded = sharing::decodeRoadCode(text);
  FUZZ_CHECK(decoded.road.has_value() == (decoded.error == sharing::RoadCodeError::None));
  if (!decoded.road) return;
  FUZZ_CHECK(sharing::checkCodableRoad(*decoded.road) == sharing::RoadCodeError::None);
  FUZZ_CHECK(sharing::encodeRoadCode(*decoded.road) == std::string(text));
}

void checkFile(std::string_view text) {
  const sharing::FootprintsRead read = sharing::parseFootprints(text);
  FUZZ_CHECK(read.roads.empty() == (read.error != sharing::FootprintsError::None));
  FUZZ_CHECK(read.roads.size() <= sharing::kMaxFootprintsRoads);
  if (read.roads.empty()) return;
  const std::optional<std::string> written = sharing::writeFootprints(read.roads);
  FUZZ_CHECK(written.has_value());
  const sharing::FootprintsRead again = sharing::parseFootprints(*written);
  FUZZ_CHECK(again.error == sharing::FootprintsError::None);
  FUZZ_CHECK(sharing::writeFootprints(again.roads) == written);
}

void checkLink(std::string_view text) {
  const std::optional<std::string> code = sharing::findRoadCode(text);
  if (!code) return;
  FUZZ_CHECK(!code->empty() && code->size() <= text.size());
  FUZZ_CHECK(sharing::findRoadCode(sharing::roadLink("https://trails.example/", *code)) == code);
  checkCode(*code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkCode(text);
  checkFile(text);
  checkLink(text);
  return 0;
}

// The kept road record, read the way the shelf reads it. Whatever the reader accepts must write
// back to the same bytes and read back the same again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzSupport.h"
#include "RoadRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const RoadRecordRead read = decodeRoadRecord(std::span<const std::uint8_t>(data, size));
  FUZZ_CHECK(read.record.has_value() != !read.error.empty());
  if (!read.record) return 0;
  const auto written = read.record->encode();
  FUZZ_CHECK(written.has_value());
  FUZZ_CHECK(written->size() == size && std::equal(written->begin(), written->end(), data));
  return 0;
}

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DrawnLevel.h"
#include "RoadDrawings.h"
#include "RoadRecord.h"

namespace roads_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

RoadRecord builtRecord() {
  const DrawnLevelBuild build = DrawnLevel::build(branchingRoad());
  EXPECT_TRUE(build.level);
  return build.level->record();
}

// Sets the checksum of `bytes` right again after a change, so that the reader looks further.
void resum(Bytes& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc = ~crc;
  for (int i = 0; i < 4; ++i)
    bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

TEST(RoadRecordTest, ARecordReadsBackAsWritten) {
  const RoadRecord record = builtRecord();
  const auto bytes = record.encode();
  ASSERT_TRUE(bytes);
  EXPECT_LE(bytes->size(), RoadRecord::kMaxBytes);
  const RoadRecordRead read = decodeRoadRecord(*bytes);
  ASSERT_TRUE(read.record) << read.error;
  EXPECT_EQ(read.record->road.ground, record.road.ground);
  ASSERT_EQ(read.record->road.strokes.size(), record.road.strokes.size());
  for (std::size_t s = 0; s < record.road.strokes.size(); ++s) {
    ASSERT_EQ(read.record->road.strokes[s].size(), record.road.strokes[s].size());
    for (std::size_t i = 0; i < record.road.strokes[s].size(); ++i) {
      EXPECT_EQ(read.record->road.strokes[s][i].x, record.road.strokes[s][i].x);
      EXPECT_EQ(read.record->road.strokes[s][i].y, record.road.strokes[s][i].y);
    }
  }
  ASSERT_EQ(read.record->guidePoints.size(), record.guidePoints.size());
  for (std::size_t i = 0; i < record.guidePoints.size(); ++i) {
    EXPECT_EQ(read.record->guidePoints[i].x, record.guidePoints[i].x);
    EXPECT_EQ(read.record->guidePoints[i].y, record.guidePoints[i].y);
    EXPECT_EQ(read.record->guidePoints[i].angle, record.guidePoints[i].angle);
  }
  EXPECT_EQ(read.record->encode(), bytes);
}

TEST(RoadRecordTest, AFinishTheGrownUpPutIsKept) {
  DrawnRoad road = branchingRoad();
  road.finish = LevelPoint{810, 200};
  const DrawnLevelBuild build = DrawnLevel::build(road);
  ASSERT_TRUE(build.level);
  const RoadRecordRead read = decodeRoadRecord(*build.level->record().encode());
  ASSERT_TRUE(read.record && read.record->road.finish);
  EXPECT_EQ(read.record->road.finish->x, 810);
}

struct Damage {
  const char* what;
  std::function<void(Bytes&)> change;
  const char* reason;
};

class DamagedRecordTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedRecordTest, IsRefusedWithAReason) {
  Bytes bytes = *builtRecord().encode();
  GetParam().change(bytes);
  const RoadRecordRead read = decodeRoadRecord(bytes);
  EXPECT_FALSE(read.record) << GetParam().what;
  EXPECT_NE(read.error.find(GetParam().reason), std::string::npos)
      << GetParam().what << ": " << read.error;
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecordTest,
    testing::Values(Damage{"empty", [](Bytes& b) { b.clear(); }, "not a road record"},
                    Damage{"another file", [](Bytes& b) { b[0] = 'X'; }, "not a road record"},
                    Damage{"a later version",
                           [](Bytes& b) {
                             b[4] = 2;
                             resum(b);
                           },
                           "version 2"},
                    Damage{"a flipped bit", [](Bytes& b) { b[20] ^= 0x10; }, "checksum"},
                    Damage{"cut short",
                           [](Bytes& b) {
                             b.resize(b.size() - 9);
                             resum(b);
                           },
                           "cut short"},
                    Damage{"bytes after the end",
                           [](Bytes& b) {
                             b.insert(b.end() - 4, 7);
                             resum(b);
                           },
                           "after the record"},
                    Damage{"an unknown ground",
                           [](Bytes& b) {
                             b[5] = 9;
                             resum(b);
                           },
                           "ground"},
                    Damage{"no strokes",
                           [](Bytes& b) {
                             b[6] = 0;
                             resum(b);
                           },
                           "strokes"},
                    Damage{"too many strokes",
                           [](Bytes& b) {
                             b[6] = 17;
                             resum(b);
                           },
                           "strokes"},
                    Damage{"a stroke of one point",
                           [](Bytes& b) {
                             b[7] = 1;
                             resum(b);
                           },
                           "stroke points"},
                    Damage{"a point off the top of the board",
                           [](Bytes& b) {
                             b[10] = 0xFF;
                             resum(b);
                           },
                           "off the board"},
                    Damage{"larger than a record",
                           [](Bytes& b) { b.resize(RoadRecord::kMaxBytes + 1); }, "larger"}));

TEST(RoadRecordTest, ARecordWhoseLevelBreaksARuleDoesNotOpen) {
  RoadRecord record = builtRecord();
  // The goal moved far off its road: the checker finds it cannot be reached.
  record.guidePoints.back().x = 950;
  record.guidePoints.back().y = 700;
  const DrawnLevelOpen opened = DrawnLevel::open(record);
  EXPECT_FALSE(opened.level);
  EXPECT_FALSE(opened.error.empty());
}

}  // namespace
}  // namespace roads_test

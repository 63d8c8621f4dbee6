// .footprints files: written and read back whole, and every damaged one refused with its fault.
#include "FootprintsFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestRoads.h"

namespace {

namespace fs = std::filesystem;
using sharing::FootprintsError;
using sharing::parseFootprints;
using sharing::RoadCodeError;
using sharing::writeFootprints;

std::vector<DrawnRoad> keptRoads(std::size_t count) {
  std::vector<DrawnRoad> roads;
  for (std::size_t i = 0; i < count; ++i) {
    DrawnRoad road = sharing_test::typicalRoad();
    road.ground = static_cast<RoadGround>(i % kRoadGroundCount);
    road.strokes[0][0].x += 2.0f * static_cast<float>(i);
    roads.push_back(road);
  }
  return roads;
}

std::string codeOf(const DrawnRoad& road) {
  return sharing::encodeRoadCode(road).value();
}

TEST(FootprintsFile, OneRoadOrAllTheKeptRoadsReadBackInOrder) {
  for (std::size_t count : {std::size_t{1}, std::size_t{3}, sharing::kMaxFootprintsRoads}) {
    SCOPED_TRACE(count);
    const std::vector<DrawnRoad> roads = keptRoads(count);
    const std::optional<std::string> file = writeFootprints(roads);
    ASSERT_TRUE(file);
    const std::string header = "footprint-trails roads 1\ncount " + std::to_string(count) + "\n";
    EXPECT_EQ(file->substr(0, header.size()), header);
    const sharing::FootprintsRead read = parseFootprints(*file);
    ASSERT_EQ(read.error, FootprintsError::None) << sharing::describeFootprintsFault(read);
    ASSERT_EQ(read.roads.size(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(codeOf(read.roads[i]), codeOf(roads[i]));
    EXPECT_EQ(writeFootprints(read.roads), file);
  }
}

TEST(FootprintsFile, LinesMayEndInCarriageReturnsAndTheLastInNothing) {
  const std::string code = codeOf(sharing_test::typicalRoad());
  for (const std::string& file : {"footprint-trails roads 1\r\ncount 1\r\n" + code + "\r\n",
                                  "footprint-trails roads 1\ncount 1\n" + code}) {
    const sharing::FootprintsRead read = parseFootprints(file);
    EXPECT_EQ(read.error, FootprintsError::None) << sharing::describeFootprintsFault(read);
    EXPECT_EQ(read.roads.size(), 1u);
  }
}

TEST(FootprintsFile, ADamagedFileGivesNoRoadsAndItsFault) {
  const std::string a = codeOf(keptRoads(2)[0]);
  const std::string b = codeOf(keptRoads(2)[1]);
  const std::string header = "footprint-trails roads 1\n";
  std::string changed = b;
  changed[20] = changed[20] == 'A' ? 'B' : 'A';
  const struct {
    const char* name;
    std::string file;
    FootprintsError error;
    std::size_t line;
    RoadCodeError roadError;
  } kCases[] = {
      {"empty", "", FootprintsError::NotAFootprintsFile, 1, RoadCodeError::None},
      {"a picture", "\x89PNG\r\n\x1a\n", FootprintsError::NotAFootprintsFile, 1,
       RoadCodeError::None},
      {"a newer format", "footprint-trails roads 2\ncount 1\n" + a + "\n",
       FootprintsError::WrongVersion, 1, RoadCodeError::None},
      {"a version that is no number", "footprint-trails roads one\ncount 1\n" + a + "\n",
       FootprintsError::NotAFootprintsFile, 1, RoadCodeError::None},
      {"no count", header + a + "\n", FootprintsError::NotAFootprintsFile, 2, RoadCodeError::None},
      {"a count of none", header + "count 0\n", FootprintsError::NotAFootprintsFile, 2,
       RoadCodeError::None},
      {"a negative count", header + "count -1\n" + a + "\n", FootprintsError::NotAFootprintsFile, 2,
       RoadCodeError::None},
      {"a count past the kept roads", header + "count 13\n" + a + "\n", FootprintsError::Oversized,
       2, RoadCodeError::None},
      {"a huge count", header + "count 99999999999\n" + a + "\n",
       FootprintsError::NotAFootprintsFile, 2, RoadCodeError::None},
      {"a road missing", header + "count 2\n" + a + "\n", FootprintsError::Truncated, 0,
       RoadCodeError::None},
      {"a road cut off", header + "count 2\n" + a + "\n" + b.substr(0, b.size() / 2),
       FootprintsError::BadRoad, 4, RoadCodeError::Truncated},
      {"a road changed", header + "count 2\n" + a + "\n" + changed + "\n", FootprintsError::BadRoad,
       4, RoadCodeError::BadChecksum},
      {"an empty line for a road", header + "count 2\n\n" + b + "\n", FootprintsError::BadRoad, 3,
       RoadCodeError::NotACode},
      {"spaces before a code", header + "count 1\n  " + a + "\n", FootprintsError::BadRoad, 3,
       RoadCodeError::NotACode},
      {"more lines than roads", header + "count 1\n" + a + "\n" + b + "\n",
       FootprintsError::NotAFootprintsFile, 4, RoadCodeError::None},
      {"an empty line after the roads", header + "count 1\n" + a + "\n\n",
       FootprintsError::NotAFootprintsFile, 4, RoadCodeError::None},
      {"larger than any such file", std::string(sharing::kMaxFootprintsBytes + 1, 'A'),
       FootprintsError::Oversized, 0, RoadCodeError::None},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const sharing::FootprintsRead read = parseFootprints(c.file);
    EXPECT_TRUE(read.roads.empty());
    EXPECT_EQ(read.error, c.error) << sharing::describeFootprintsFault(read);
    EXPECT_EQ(read.line, c.line);
    EXPECT_EQ(read.roadError, c.roadError);
    EXPECT_FALSE(sharing::describeFootprintsFault(read).empty());
  }
}

TEST(FootprintsFile, TheFaultSaysWhereAndWhat) {
  sharing::FootprintsRead read;
  read.error = FootprintsError::BadRoad;
  read.line = 4;
  read.roadError = RoadCodeError::BadChecksum;
  EXPECT_EQ(sharing::describeFootprintsFault(read),
            "line 4: the road code has a wrong checksum (it changed on the way)");
  EXPECT_EQ(sharing::describeFootprintsFault({}), "");
}

TEST(FootprintsFile, NoFileIsWrittenOfNoRoadsTooManyOrOneNoCodeHolds) {
  EXPECT_FALSE(writeFootprints({}));
  EXPECT_FALSE(writeFootprints(keptRoads(sharing::kMaxFootprintsRoads + 1)));
  std::vector<DrawnRoad> roads = keptRoads(2);
  roads[1].strokes.clear();
  EXPECT_FALSE(writeFootprints(roads));
}

class FootprintsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ft-footprints-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path folder_;
};

TEST_F(FootprintsFileOnDisk, AWrittenFileReadsBack) {
  const std::vector<DrawnRoad> roads = keptRoads(2);
  const sharing::FootprintsRead read =
      sharing::readFootprintsFile(write("two.footprints", writeFootprints(roads).value()));
  ASSERT_EQ(read.error, FootprintsError::None) << sharing::describeFootprintsFault(read);
  EXPECT_EQ(read.roads.size(), 2u);
}

TEST_F(FootprintsFileOnDisk, AMissingFileAFolderOrAHugeFileIsRefused) {
  const std::string huge = write("huge.footprints", "footprint-trails roads 1\ncount 1\n");
  fs::resize_file(huge, 1u << 30);
  fs::create_directory(folder_ / "folder.footprints");
  const struct {
    std::string path;
    FootprintsError error;
  } kCases[] = {
      {(folder_ / "missing.footprints").string(), FootprintsError::Unreadable},
      {(folder_ / "folder.footprints").string(), FootprintsError::Unreadable},
      {huge, FootprintsError::Oversized},
  };
  for (const auto& c : kCases) {
    const sharing::FootprintsRead read = sharing::readFootprintsFile(c.path);
    EXPECT_EQ(read.error, c.error) << c.path;
    EXPECT_TRUE(read.roads.empty());
  }
}

}  // namespace

// QR pictures as a reader sees them: saved as PNG and read back by zbarimg to the same link.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "QrPicture.h"
#include "RoadCode.h"
#include "RoadLink.h"
#include "TestRoads.h"
#include "engine/PngCodec.h"

namespace {

namespace fs = std::filesystem;

/// What zbarimg reads in the picture at `path`, one symbol a line; empty when it reads none.
std::string readWithZbar(const std::string& path) {
  const std::string command = "zbarimg --quiet --raw '" + path + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string output;
  char buffer[512];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
  pclose(pipe);
  return output;
}

TEST(QrReader, ZbarReadsTheLinkBackFromTheSavedPicture) {
  const std::string pattern = (fs::temp_directory_path() / "ft-qr-XXXXXX").string();
  std::string folder = pattern;
  ASSERT_TRUE(mkdtemp(folder.data()));
  const std::string typical = sharing::encodeRoadCode(sharing_test::typicalRoad()).value();
  DrawnRoad busy = sharing_test::typicalRoad();
  busy.strokes.push_back(sharing_test::line(100, 600, 30, -4, 30));
  busy.finish = LevelPoint{900, 480};
  const struct {
    std::string link;
    float density;
  } kCases[] = {
      {sharing::roadLink("https://trails.example/play/", typical), 1},
      {sharing::roadLink("http://127.0.0.1:8080/", typical), 2},
      {sharing::roadLink("https://trails.example/play/", sharing::encodeRoadCode(busy).value()), 1},
  };
  int index = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.link);
    const std::optional<engine::PixelImage> image = sharing::qrPicture(c.link, c.density);
    ASSERT_TRUE(image);
    const std::optional<std::vector<std::uint8_t>> png = engine::encodePng(*image);
    ASSERT_TRUE(png);
    const std::string path = folder + "/link" + std::to_string(index++) + ".png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    EXPECT_EQ(readWithZbar(path), c.link + "\n");
  }
  fs::remove_all(folder);
}

}  // namespace

// QR pictures: their layout (modules, quiet zone, finder patterns) and what they refuse.
#include "QrPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RoadCode.h"
#include "RoadLink.h"
#include "TestRoads.h"

namespace {

using sharing::kQrModuleUnits;
using sharing::kQrQuietModules;

std::string typicalLink() {
  return sharing::roadLink("https://trails.example/play/",
                           sharing::encodeRoadCode(sharing_test::typicalRoad()).value());
}

/// The colour of module (column, row) of a picture, read at its centre: true for dark.
bool darkAt(const engine::PixelImage& image, int modulePixels, int column, int row) {
  const int x = column * modulePixels + modulePixels / 2;
  const int y = row * modulePixels + modulePixels / 2;
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return image.rgba[at] == 0 && image.rgba[at + 1] == 0 && image.rgba[at + 2] == 0;
}

TEST(QrPicture, DarkModulesOnWhiteWithAQuietZoneAtTheDensityInUse) {
  for (float density : {1.0f, 2.0f}) {
    SCOPED_TRACE(density);
    const std::optional<engine::PixelImage> image = sharing::qrPicture(typicalLink(), density);
    ASSERT_TRUE(image);
    const int modulePixels = static_cast<int>(kQrModuleUnits * density);
    ASSERT_EQ(image->width, image->height);
    ASSERT_EQ(image->width % modulePixels, 0);
    ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * image->height * 4);
    const int modules = image->width / modulePixels;
    const int symbol = modules - 2 * kQrQuietModules;
    // A symbol is 17 modules and four a version across.
    EXPECT_EQ((symbol - 17) % 4, 0) << symbol;
    EXPECT_GE(symbol, 21);
    for (int i = 0; i < modules; ++i) {
      for (int edge = 0; edge < kQrQuietModules; ++edge) {
        EXPECT_FALSE(darkAt(*image, modulePixels, i, edge));
        EXPECT_FALSE(darkAt(*image, modulePixels, edge, i));
        EXPECT_FALSE(darkAt(*image, modulePixels, i, modules - 1 - edge));
        EXPECT_FALSE(darkAt(*image, modulePixels, modules - 1 - edge, i));
      }
    }
    // The finder pattern in the top-left corner: a dark ring, a light ring, a dark 3 x 3.
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 7; ++column) {
        const int ring = std::min(std::min(row, column), std::min(6 - row, 6 - column));
        EXPECT_EQ(darkAt(*image, modulePixels, kQrQuietModules + column, kQrQuietModules + row),
                  ring != 1)
            << column << "," << row;
      }
    }
    for (std::size_t alpha = 3; alpha < image->rgba.size(); alpha += 4) {
      ASSERT_EQ(image->rgba[alpha], 255);
    }
  }
}

TEST(QrPicture, NothingForTextNoSymbolHoldsOrNoDensity) {
  const std::string link = typicalLink();
  EXPECT_FALSE(sharing::qrPicture("", 1));
  EXPECT_FALSE(sharing::qrPicture(std::string("a\0b", 3), 1));
  EXPECT_FALSE(sharing::qrPicture(link, 0));
  EXPECT_FALSE(sharing::qrPicture(link, -1));
  EXPECT_FALSE(sharing::qrPicture(link, std::nanf("")));
  EXPECT_FALSE(sharing::qrPicture(std::string(4000, 'a'), 1));
  EXPECT_FALSE(sharing::qrPicture(link, 1000));
}

}  // namespace

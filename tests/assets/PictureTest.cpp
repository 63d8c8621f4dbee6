#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "AssetSupport.h"
#include "Decorations.h"
#include "Theme.h"

namespace assets_test {
namespace {

std::vector<std::string> picturesTheGameLoads() {
  std::vector<std::string> names = {"Mainscreenbackground.png",
                                    "Title.png",
                                    "PlayBg.png",
                                    "Play.png",
                                    "m_sound_on.png",
                                    "m_sound_off.png",
                                    "M_Music_on.png",
                                    "M_Music_off.png",
                                    "Previousbutton.png",
                                    "Nextbutton.png",
                                    "Home.png",
                                    "Level12background.png",
                                    "Level345background.png",
                                    "Level678background.png",
                                    "Level910background.png",
                                    "Start.png",
                                    "Finish.png",
                                    "footstepswhite22.png",
                                    "HintGlow.png",
                                    "DemoHand.png",
                                    "Popupbackground.png",
                                    "Popuppanel.png",
                                    "Restartbutton.png",
                                    "NextbuttonP.png",
                                    "Pop_level.png",
                                    "Setting.png",
                                    "Level.png",
                                    "Volume_on.png",
                                    "Volume_off.png",
                                    "Music_on.png",
                                    "Music_off.png",
                                    "Share.png"};
  for (int level = 1; level <= 10; ++level) {
    const std::string n = std::to_string(level);
    names.insert(names.end(), {"Level" + n + "panel.png", "Level" + n + "road.png",
                               "road" + n + "border.png", "Level" + n + "objects.png"});
  }
  for (int star = 1; star <= 3; ++star) {
    const std::string n = std::to_string(star);
    names.insert(names.end(), {"star_shadow_" + n + ".png", "Star_" + n + ".png"});
  }
  return names;
}

TEST(Pictures, EveryPictureTheGameLoadsIsInTheTable) {
  for (const auto& name : picturesTheGameLoads()) {
    EXPECT_NE(assets::findPicture(pictureTable(), name), nullptr) << name;
  }
}

TEST(Pictures, EveryMotifHasAPictureAsWideAsTheLargestDecoration) {
  for (const art::Theme& theme : art::allThemes()) {
    for (const art::Motif& motif : theme.motifs) {
      const auto* entry = assets::findPicture(pictureTable(), art::motifPictureName(motif.id));
      ASSERT_NE(entry, nullptr) << motif.id;
      EXPECT_EQ(entry->width, 2 * art::kMaxDecorationRadius) << motif.id;
      EXPECT_EQ(entry->height, entry->width) << motif.id;
    }
  }
}

// A motif picture is the motif alone: drawn about its middle, clear in its corners.
TEST(Pictures, AMotifPictureShowsItsMotifCentredAndNothingElse) {
  for (const art::Theme& theme : art::allThemes()) {
    for (const art::Motif& motif : theme.motifs) {
      const Picture picture = loadPicture(assetPath("2x/" + art::motifPictureName(motif.id)));
      ASSERT_GT(picture.width, 0) << motif.id;
      const int side = picture.width;
      int drawnNearTheMiddle = 0;
      for (int y = side / 4; y < side * 3 / 4; ++y) {
        for (int x = side / 4; x < side * 3 / 4; ++x) drawnNearTheMiddle += picture.at(x, y).a > 0;
      }
      EXPECT_GT(drawnNearTheMiddle, side * side / 16) << motif.id;
      for (const auto& [x, y] : {std::pair{0, 0}, std::pair{side - 1, 0}, std::pair{0, side - 1},
                                 std::pair{side - 1, side - 1}}) {
        EXPECT_EQ(picture.at(x, y).a, 0) << motif.id << " at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(Pictures, DecodeAtTheTableSizeAtBothDensities) {
  for (const auto& entry : pictureTable()) {
    const Picture one = loadPicture(assetPath(entry.name));
    EXPECT_EQ(one.width, entry.width) << entry.name;
    EXPECT_EQ(one.height, entry.height) << entry.name;
    const Picture two = loadPicture(assetPath("2x/" + entry.name));
    EXPECT_EQ(two.width, 2 * entry.width) << "2x/" << entry.name;
    EXPECT_EQ(two.height, 2 * entry.height) << "2x/" << entry.name;
  }
}

TEST(Pictures, PlayTriangleSitsInTheMiddleOfItsPlate) {
  // Play hangs from its bottom-left corner at (95.68, 75.01) on the plate.
  const auto* plate = assets::findPicture(pictureTable(), "PlayBg.png");
  const auto* play = assets::findPicture(pictureTable(), "Play.png");
  ASSERT_TRUE(plate && play);
  EXPECT_NEAR(95.68 + play->width / 2.0, plate->width / 2.0, 1.0);
  EXPECT_NEAR(75.01 + play->height / 2.0, plate->height / 2.0, 1.0);
}

struct Extent {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  double centroidY = 0;
};

Extent visibleExtent(const Picture& picture) {
  Extent e;
  double mass = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const int a = picture.at(x, y).a;
      if (a == 0) continue;
      e.left = std::min(e.left, x), e.right = std::max(e.right, x);
      e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
      mass += a;
      e.centroidY += a * (y + 0.5);
    }
  }
  e.centroidY /= mass;
  return e;
}

TEST(Pictures, FootprintIsAWhitePrintInsideATransparentMargin) {
  const Picture print = loadPicture(assetPath("footstepswhite22.png"));
  ASSERT_GT(print.width, 0);
  const Extent e = visibleExtent(print);
  // Laid at scale 1.2, prints 34 units apart along the road must not touch.
  EXPECT_LT((e.right - e.left + 1) * 1.2, 34.0);
  EXPECT_LT((e.bottom - e.top + 1) * 1.2, 34.0);
  EXPECT_GT(e.left, 0);
  EXPECT_GT(e.top, 0);
  EXPECT_LT(e.right, print.width - 1);
  EXPECT_LT(e.bottom, print.height - 1);
  // Toes and the ball of the foot are at the bottom: at angle 0 the print walks down the screen.
  EXPECT_GT(e.centroidY, print.height / 2.0);
  for (const auto& pixel : print.pixels) {
    if (pixel.a > 0) {
      ASSERT_TRUE(pixel.r == 255 && pixel.g == 255 && pixel.b == 255);
    }
  }
}

TEST(Pictures, SettingsButtonsFitTheirRowAtScaleEightTenths) {
  // The unfolded row stands 88 units apart at scale 0.8.
  for (const char* name :
       {"Setting.png", "Level.png", "Volume_on.png", "Music_on.png", "Share.png"}) {
    const auto* entry = assets::findPicture(pictureTable(), name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_LE(entry->width * 0.8, 88.0) << name;
  }
}

// Standing at x 32 and 992, the arrows' boxes are their tap areas: wide and tall enough for a
// small finger, and whole on the screen.
TEST(Pictures, LevelSelectArrowsAreBigForSmallFingersAndStayOnScreen) {
  const auto* previous = assets::findPicture(pictureTable(), "Previousbutton.png");
  const auto* next = assets::findPicture(pictureTable(), "Nextbutton.png");
  ASSERT_TRUE(previous && next);
  for (const auto* arrow : {previous, next}) {
    EXPECT_GE(arrow->width, 64) << arrow->name;
    EXPECT_GE(arrow->height, 128) << arrow->name;
  }
  EXPECT_GE(32 - previous->width / 2.0, 0.0);
  // The Next arrow's rightmost column may run off the edge only where it is transparent.
  const Picture nextPicture = loadPicture(assetPath("Nextbutton.png"));
  const Extent e = visibleExtent(nextPicture);
  EXPECT_LE(992 - next->width / 2.0 + e.right + 1, 1024.0);
}

}  // namespace
}  // namespace assets_test

// Roads travelling through the grown-ups' corner: one opened from a link or a file waits behind
// the gate, shows on the canvas, is tried and kept, and only then reaches the level select; a
// broken one gets one picture and nothing is kept; a kept road's Share opens its panel, Import
// and Save ask the host.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CornerFixture.h"
#include "DesktopHost.h"
#include "FootprintsFile.h"
#include "HostBridge.h"
#include "IncomingRoads.h"
#include "RoadArrival.h"
#include "RoadCode.h"
#include "RoadInbox.h"
#include "RoadLink.h"
#include "RoadRefusedNotice.h"
#include "RoadSharePanel.h"

namespace game_test {
namespace {

constexpr const char* kText = "(Ljava/lang/String;)V";

template <class T>
T* overlayOf(const GrownUpsCorner& corner) {
  for (const auto& child : corner.children()) {
    if (auto* found = dynamic_cast<T*>(child.get())) return found;
  }
  return nullptr;
}

class CornerSharingTest : public CornerTest {
 public:
  void SetUp() override {
    CornerTest::SetUp();
    inbox().take();
    inbox().takeRefused();
    inbox().takeArrived();
  }
  /// The game with the gate and a host that records the road calls.
  void launchWithRoadHost() {
    auto host = std::make_unique<desktop::DesktopHost>();
    host->addText(kHostActivityClass, "shareRoadLink", kText,
                  [this](const std::string& link) { sent_.push_back("link " + link); });
    host->addText(kHostActivityClass, "saveRoadsFile", kText,
                  [this](const std::string& file) { sent_.push_back("file " + file); });
    host->addVoid(kHostActivityClass, "chooseRoadsFile", "()V",
                  [this] { sent_.push_back("choose"); });
    host->addString(kHostActivityClass, "appAddress", "()Ljava/lang/String;",
                    [] { return std::string("https://trails.example/play/"); });
    engine::Stage::instance().setHostChannel(std::move(host));
    launchWithGate();
  }
  static sharing::RoadInbox& inbox() { return sharing::RoadInbox::shared(); }
  static DrawnRoad branchingRoad(float finishX) {
    DrawnRoad road;
    road.strokes = {roadStroke(kMainRoad), roadStroke(kBranch)};
    road.finish = LevelPoint{finishX, 200};
    return road;
  }
  static std::string linkOf(const DrawnRoad& road) {
    return sharing::roadLink("https://trails.example/play/", sharing::encodeRoadCode(road).value());
  }
  static std::string codeOf(const DrawnRoad& road) {
    return sharing::encodeRoadCode(road).value_or("none");
  }

  std::vector<std::string> sent_;
};

TEST_F(CornerSharingTest, ARoadFromALinkWaitsBehindTheGateAndIsKeptOnlyOnceTriedAndPlayed) {
  launchWithRoadHost();
  const DrawnRoad road = branchingRoad(700);
  ASSERT_EQ(sharing::receiveRoadLink(linkOf(road), inbox()).roads, 1u);
  // Never straight into the child's level select.
  LevelSelect* levels = openLevelSelect(1);
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->pageCount(), kCornerPage);
  EXPECT_EQ(keptCount(), 0u);

  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(codeOf(corner->drawing().road()), codeOf(road)) << "the road is on the canvas";
  EXPECT_FALSE(corner->canKeep()) << "not before it was played";
  corner = tryAndPlay(*corner);
  ASSERT_NE(corner, nullptr);
  EXPECT_TRUE(corner->canKeep());
  tap(*corner->keepButton);
  frames(1);
  ASSERT_EQ(keptCount(), 1u);
  // Kept as the level built from it, its branch joined onto the road.
  EXPECT_EQ(codeOf(DrawnLevels::shared().keptLevel(0).road()),
            codeOf(DrawnLevel::build(road).level.value().road()));
  levels = openLevelSelect(kCornerPage);
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(levels->pageCount(), kCornerPage + 1) << "the kept road is a page of its own";
}

TEST_F(CornerSharingTest, ABrokenLinkShowsOnePictureAndKeepsNothing) {
  launchWithRoadHost();
  std::string link = linkOf(branchingRoad(700));
  link[link.size() - 3] = link[link.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_EQ(sharing::receiveRoadLink(link, inbox()).roads, 0u);
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  RoadRefusedNotice* notice = overlayOf<RoadRefusedNotice>(*corner);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->picture->pictureName(), "RoadRefused.png");
  EXPECT_TRUE(corner->drawing().road().strokes.empty());
  tap(*notice->picture);
  frames(1);
  EXPECT_EQ(overlayOf<RoadRefusedNotice>(*corner), nullptr);
  EXPECT_EQ(keptCount(), 0u);
}

TEST_F(CornerSharingTest, TheRoadsOfAFileComeOneAtATimeAndOneArrivingWhileOpenShowsAtOnce) {
  launchWithRoadHost();
  const DrawnRoad first = branchingRoad(700);
  const DrawnRoad second = branchingRoad(600);
  ASSERT_EQ(
      sharing::receiveRoadsFile(sharing::writeFootprints({first, second}).value(), inbox()).roads,
      2u);
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(codeOf(corner->drawing().road()), codeOf(first));
  // Clear drops it; the next one of the file takes its place.
  tap(*corner->clearButton);
  frames(1);
  EXPECT_EQ(codeOf(corner->drawing().road()), codeOf(second));

  // A link opened while the corner is open shows within a look at the inbox.
  const DrawnRoad third = branchingRoad(400);
  sharing::receiveRoadLink(linkOf(third), inbox());
  wait(IncomingRoads::kLookSeconds * 2);
  EXPECT_EQ(codeOf(corner->drawing().road()), codeOf(third));
}

TEST_F(CornerSharingTest, ShareOnAKeptRoadOpensItsPanelAndImportAndSaveAllAskTheHost) {
  launchWithRoadHost();
  keepARoad(700);
  keepARoad(600, RoadGround::Winter);
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  ASSERT_EQ(corner->shareButtons.size(), 2u);
  tap(*corner->shareButtons[1]);
  frames(1);
  RoadSharePanel* panel = overlayOf<RoadSharePanel>(*corner);
  ASSERT_NE(panel, nullptr);
  const std::string link = panel->link();
  EXPECT_EQ(link, linkOf(DrawnLevels::shared().keptLevel(1).road()));
  tap(*panel->sendButton);
  tap(*panel->closeButton);
  frames(1);
  EXPECT_EQ(overlayOf<RoadSharePanel>(*corner), nullptr);

  // Back closes the panel, not the corner under it.
  tap(*corner->shareButtons[0]);
  frames(1);
  ASSERT_NE(overlayOf<RoadSharePanel>(*corner), nullptr);
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  wait(0.5);
  EXPECT_EQ(screenType(), "GrownUpsCorner");
  EXPECT_EQ(overlayOf<RoadSharePanel>(*corner), nullptr);

  tap(*corner->importButton);
  tap(*corner->saveAllButton);
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(sent_[0], "link " + link);
  EXPECT_EQ(sent_[1], "choose");
  const sharing::FootprintsRead all = sharing::parseFootprints(sent_[2].substr(5));
  ASSERT_EQ(all.roads.size(), 2u);
  EXPECT_EQ(all.roads[1].ground, RoadGround::Winter);
}

// A screen shape: the tablet's, and a wide one where the corner is squeezed to stay round.
struct ScreenShape {
  const char* name;
  int width;
  int height;
};

class CornerQrTest : public CornerSharingTest, public ::testing::WithParamInterface<ScreenShape> {};

TEST_P(CornerQrTest, TheQrCodeIsSquareOnTheScreen) {
  engine::Stage::instance().setHostChannel(std::make_unique<desktop::DesktopHost>());
  launchWithGate(GetParam().width, GetParam().height);
  keepARoad(700);
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  tap(*corner->shareButtons[0]);
  frames(1);
  RoadSharePanel* panel = overlayOf<RoadSharePanel>(*corner);
  ASSERT_NE(panel, nullptr);
  const engine::Size side = panel->qrCode->contentSize();
  const engine::Vec2 low = toView(*panel->qrCode, {0, 0});
  const engine::Vec2 high = toView(*panel->qrCode, {side.width, side.height});
  EXPECT_NEAR(std::abs(high.x - low.x), std::abs(high.y - low.y), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Corner, CornerQrTest,
                         ::testing::Values(ScreenShape{"Tablet", 1024, 768},
                                           ScreenShape{"Wide", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game_test

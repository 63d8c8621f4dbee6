// Sharing a kept road from the panel the grown-ups' corner lays over itself: the QR code of its
// link on screen, Send and Save asking the host with the link and the file, the cross and Back
// closing it; and the picture of a road that did not come through.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DesktopHost.h"
#include "FootprintsFile.h"
#include "HostBridge.h"
#include "RoadCode.h"
#include "RoadRefusedNotice.h"
#include "RoadSharePanel.h"
#include "SdlRenderDevice.h"
#include "TestRoads.h"
#include "UiFixture.h"
#include "engine/SceneDump.h"

namespace {

constexpr const char* kAddress = "https://trails.example/play/";
constexpr const char* kText = "(Ljava/lang/String;)V";

class RoadShareTest : public ui_test::UiTest {
 protected:
  /// The game on a `width` x `height` screen with a host that answers the road calls and
  /// records what they carry.
  void launchWithRoadHost(int width = 1024, int height = 768) {
    auto host = std::make_unique<desktop::DesktopHost>();
    host->addText(kHostActivityClass, "shareRoadLink", kText,
                  [this](const std::string& link) { sent_.push_back("link " + link); });
    host->addText(kHostActivityClass, "saveRoadsFile", kText,
                  [this](const std::string& file) { sent_.push_back("file " + file); });
    host->addString(kHostActivityClass, "appAddress", "()Ljava/lang/String;",
                    [] { return std::string(kAddress); });
    engine::Stage::instance().setHostChannel(std::move(host));
    launch(width, height);
  }
  /// The panel sharing `road`, laid over the running screen as the corner lays it.
  RoadSharePanel* openPanel(const DrawnRoad& road) {
    auto panel = RoadSharePanel::create(road);
    if (!panel) return nullptr;
    RoadSharePanel* shown = panel.get();
    engine::Stage::instance().runningScene()->addChild(panel, 100);
    frames(1);
    return shown;
  }
  bool isShown(const engine::Node* node) const {
    for (const auto& child : engine::Stage::instance().runningScene()->children()) {
      if (child.get() == node) return true;
    }
    return false;
  }

  std::vector<std::string> sent_;
};

TEST_F(RoadShareTest, ThePanelShowsTheQrCodeOfTheRoadsLinkBigOnScreen) {
  // A tablet at pixel ratio 2: the code is drawn at the density in use.
  launchWithRoadHost(2048, 1536);
  RoadSharePanel* panel = openPanel(sharing_test::typicalRoad());
  ASSERT_NE(panel, nullptr);
  const std::string code = sharing::encodeRoadCode(sharing_test::typicalRoad()).value();
  EXPECT_EQ(panel->link(), std::string(kAddress) + "#road=" + code);
  ASSERT_NE(panel->qrCode, nullptr);
  // Read from a metre away: a typical road's code fills most of the panel's white square (620
  // units), in whole modules at the density in use.
  const engine::Rect box = panel->qrCode->boundingBox();
  EXPECT_GE(box.size.width, 450.0f);
  EXPECT_LE(box.size.width, 620.0f);
  EXPECT_FLOAT_EQ(box.size.width, box.size.height);
  EXPECT_NE(engine::dumpStage().find("\"RoadSharePanel\""), std::string::npos);
}

TEST_F(RoadShareTest, TheQrCodeComesBackAsItWasAfterTheDeviceLostItsPictures) {
  launchWithRoadHost();
  ASSERT_NE(openPanel(sharing_test::typicalRoad()), nullptr);
  engine::Stage& stage = engine::Stage::instance();
  auto* sdl = dynamic_cast<engine::sdl::SdlRenderDevice*>(stage.renderDevice());
  ASSERT_NE(sdl, nullptr);
  const auto view = [&stage] {
    stage.step(1.0f / 60);
    stage.draw();
    return stage.renderDevice()->readViewPixels().rgba;
  };
  const std::vector<std::uint8_t> before = view();
  sdl->picturesLost();
  EXPECT_TRUE(view() == before) << "the QR code (or the panel) came back otherwise";
}

TEST_F(RoadShareTest, SendAndSaveAskTheHostWithTheLinkAndTheFile) {
  launchWithRoadHost();
  RoadSharePanel* panel = openPanel(sharing_test::typicalRoad());
  ASSERT_NE(panel, nullptr);
  tap(*panel->sendButton);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0], "link " + panel->link());
  EXPECT_EQ(count("host shareRoadLink (Ljava/lang/String;)V called"), 1);

  tap(*panel->saveButton);
  ASSERT_EQ(sent_.size(), 2u);
  ASSERT_EQ(sent_[1].rfind("file ", 0), 0u);
  const sharing::FootprintsRead read = sharing::parseFootprints(sent_[1].substr(5));
  ASSERT_EQ(read.roads.size(), 1u) << sharing::describeFootprintsFault(read);
  EXPECT_EQ(sharing::encodeRoadCode(read.roads[0]),
            sharing::encodeRoadCode(sharing_test::typicalRoad()));
  EXPECT_TRUE(isShown(panel));
}

TEST_F(RoadShareTest, APressThatSlidesOffItsButtonSendsNothing) {
  launchWithRoadHost();
  RoadSharePanel* panel = openPanel(sharing_test::typicalRoad());
  ASSERT_NE(panel, nullptr);
  down(toView(*panel->sendButton));
  frames(1);
  move(toView(*panel->saveButton));
  frames(1);
  up(toView(*panel->saveButton));
  frames(1);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(RoadShareTest, TheCrossAndBackCloseThePanel) {
  launchWithRoadHost();
  RoadSharePanel* panel = openPanel(sharing_test::typicalRoad());
  ASSERT_NE(panel, nullptr);
  tap(*panel->closeButton);
  frames(1);
  EXPECT_FALSE(isShown(panel));

  panel = openPanel(sharing_test::typicalRoad());
  ASSERT_NE(panel, nullptr);
  panel->onKeyReleased(engine::KeyCode::Back);
  frames(1);
  EXPECT_FALSE(isShown(panel));
  EXPECT_TRUE(sent_.empty());
}

TEST_F(RoadShareTest, ARefusedRoadGetsOnePictureThatATapCloses) {
  launchWithRoadHost();
  auto notice = RoadRefusedNotice::create();
  ASSERT_NE(notice, nullptr);
  RoadRefusedNotice* shown = notice.get();
  engine::Stage::instance().runningScene()->addChild(notice, 100);
  frames(1);
  EXPECT_EQ(shown->picture->pictureName(), "RoadRefused.png");
  EXPECT_NE(engine::dumpStage().find("\"RoadRefusedNotice\""), std::string::npos);
  tap(toView(*shown, {100, 100}));
  frames(1);
  EXPECT_FALSE(isShown(shown));
}

}  // namespace

// The grown-ups' corner played as a grown-up would: through the level select's last page and the
// gate, a road drawn with a finger on the canvas in view pixels, tried on the real board, kept,
// listed and removed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "CornerFixture.h"
#include "DrawnLevels.h"
#include "GameFixture.h"
#include "Globals.h"
#include "GrownUpsCorner.h"
#include "LevelCompletePopup.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "RoadCanvas.h"
#include "RoadShelf.h"
#include "engine/HostDialogs.h"
#include "engine/Stage.h"

namespace game_test {
namespace {

TEST_F(CornerTest, TheCornerOpensOnlyForTheRightSum) {
  launchWithGate();
  tapPencil();
  const int total = expectedSums_.next().total();
  typeOnGate(total == 99 ? 98 : total + 1);
  wait(0.5);
  EXPECT_EQ(engine::Stage::instance().overlay(), nullptr) << "a wrong answer closes the gate";
  EXPECT_EQ(screenType(), "LevelScreen");
  tapPencil();
  typeOnGate(expectedSums_.next().total());
  wait(0.2);
  EXPECT_EQ(screenType(), "GrownUpsCorner");
}

TEST_F(CornerTest, WithoutGateSumsThePencilOpensNothing) {
  launch();
  LevelSelect* levels = openLevelSelect(kCornerPage);
  wait(0.6);
  tap(*levels->levelPanels[kCornerPage]);
  wait(0.5);
  EXPECT_EQ(engine::Stage::instance().overlay(), nullptr);
  EXPECT_EQ(screenType(), "LevelScreen");
  EXPECT_EQ(count("log No gate sums from the host: the grown-ups' gate stays shut"), 1);
}

// Where a later stroke begins decides whether the road holds together.
struct SecondStrokeCase {
  const char* name;
  Path stroke;
  bool startsInGrass;
};

class SecondStrokeTest : public CornerTest,
                         public ::testing::WithParamInterface<SecondStrokeCase> {};

TEST_P(SecondStrokeTest, MustBeginOnTheRoadsEndOrOnTheRoad) {
  const SecondStrokeCase c = GetParam();
  launchWithGate();
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  draw(kMainRoad);
  draw(c.stroke);
  bool inGrass = false;
  for (const RoadFault& fault : corner->drawing().faults()) {
    inGrass = inGrass || fault.kind == RoadFault::Kind::StartsInGrass;
  }
  EXPECT_EQ(inGrass, c.startsInGrass);
  EXPECT_EQ(corner->canTry(), !c.startsInGrass);
  EXPECT_EQ(corner->tryButton->opacity(), c.startsInGrass ? 110 : 255);
  // The broken rule shows red on the stroke itself.
  const std::vector<engine::Sprite*>& ink = corner->canvas->ink().at(1);
  ASSERT_FALSE(ink.empty());
  EXPECT_EQ(ink.front()->color().r > 200 && ink.front()->color().g < 80, c.startsInGrass);
}

INSTANTIATE_TEST_SUITE_P(
    Corner, SecondStrokeTest,
    ::testing::Values(SecondStrokeCase{"OnTheEnd", {{850, 200}, {850, 500}}, false},
                      SecondStrokeCase{"OnTheRoad", {{500, 203}, {500, 500}}, false},
                      SecondStrokeCase{"InTheGrass", {{500, 300}, {500, 600}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CornerTest, ABrokenRuleIsMendedByUndoAndRedrawing) {
  launchWithGate();
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  draw(kMainRoad);
  draw({{850, 200}, {850, 760}});  // off the top of the board
  EXPECT_FALSE(corner->drawing().faults().empty());
  EXPECT_FALSE(corner->canTry());
  tap(*corner->undoButton);
  frames(1);
  EXPECT_EQ(corner->drawing().road().strokes.size(), 1u);
  EXPECT_TRUE(corner->drawing().faults().empty());
  EXPECT_EQ(corner->canvas->ink().size(), 1u) << "the undone stroke's ink went with it";
  draw(kBranch);
  EXPECT_TRUE(corner->canTry());
  tap(*corner->clearButton);
  frames(1);
  EXPECT_TRUE(corner->drawing().road().strokes.empty());
  EXPECT_FALSE(corner->canvas->startMarker->isVisible());
}

TEST_F(CornerTest, ATapOnTheRoadPutsTheFinishThereAndUndoTakesItBack) {
  launchWithGate();
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  draw(kMainRoad);
  EXPECT_NEAR(corner->canvas->finishMarker->position().x, 850, 2) << "at the road's end first";
  tap(onCanvas({600, 202}));
  frames(1);
  ASSERT_TRUE(corner->drawing().road().finish);
  EXPECT_NEAR(corner->canvas->finishMarker->position().x, 600, 1);
  tap(onCanvas({600, 400}));  // in the grass: nothing
  frames(1);
  EXPECT_NEAR(corner->drawing().road().finish->y, 202, 1);
  tap(*corner->undoButton);
  frames(1);
  EXPECT_FALSE(corner->drawing().road().finish);
  EXPECT_EQ(corner->drawing().road().strokes.size(), 1u);
}

TEST_F(CornerTest, ARoadIsKeptOnlyAfterItWasPlayedToTheFinish) {
  launchWithGate();
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  draw(kMainRoad);
  draw(kBranch);
  EXPECT_FALSE(corner->canKeep());
  EXPECT_EQ(corner->keepButton->opacity(), 110);
  tap(*corner->keepButton);
  frames(1);
  EXPECT_EQ(keptCount(), 0u) << "kept before anyone played it";

  tap(*corner->tryButton);
  wait(0.5);
  ASSERT_EQ(screenType(), "PlayArea1");
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  frames(2);
  corner = screen<GrownUpsCorner>();
  ASSERT_NE(corner, nullptr) << "Back from a tried road returns to the corner";
  EXPECT_EQ(corner->drawing().road().strokes.size(), 2u) << "the drawing waits there";
  EXPECT_FALSE(corner->canKeep()) << "left before the Finish";

  corner = tryAndPlay(*corner);
  ASSERT_NE(corner, nullptr) << "the Finish of a tried road returns to the corner";
  EXPECT_TRUE(corner->canKeep());
  EXPECT_EQ(corner->keepButton->opacity(), 255);
  tap(*corner->keepButton);
  frames(1);
  EXPECT_EQ(keptCount(), 1u);
  EXPECT_EQ(corner->keptRoads.size(), 1u);
  EXPECT_TRUE(corner->drawing().road().strokes.empty()) << "the canvas is clear for the next";
  EXPECT_FALSE(corner->canKeep());
}

TEST_F(CornerTest, AKeptRoadIsALevelSelectPageThatPlaysLikeTheTenAfterARelaunch) {
  launchWithGate();
  keepARoad(850);
  // A new process on the same storage.
  DrawnLevels::shared().close();
  app_ = makeApplication();
  ASSERT_TRUE(app_->launched());
  ASSERT_EQ(keptCount(), 1u);

  LevelSelect* levels = openLevelSelect(10);
  ASSERT_EQ(levels->pageCount(), 12);
  EXPECT_EQ(levels->levelPanels[11]->pictureName(), "KeptRoadFrame.png");
  EXPECT_EQ(levels->levelPanels[12]->pictureName(), "CornerPanel.png");
  wait(0.6);
  tap(*levels->nextButton);
  wait(0.6);
  tap(*levels->levelPanels[11]);
  wait(0.6);
  PlayBoard* board = screen<PlayBoard>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(currentLevel, 11);
  EXPECT_EQ(board->road->pictureName(), "drawn road");
  EXPECT_EQ(board->background->pictureName(), "Level12background.png");
  traceToFinish(*board);
  ASSERT_TRUE(board->levelComplete);
  EXPECT_EQ(earnedStars, 3);
  wait(3.1);
  const LevelCompletePopup* popup = nullptr;
  for (const auto& child : board->children()) {
    if (!popup) popup = dynamic_cast<const LevelCompletePopup*>(child.get());
  }
  ASSERT_NE(popup, nullptr) << "a kept road ends with the popup";
  EXPECT_GT(popup->nextButton->scaleX(), 0);
  tap(*popup->nextButton);
  wait(0.6);
  EXPECT_EQ(screenType(), "LevelScreen") << "after the last kept road, Next goes to the levels";
}

TEST_F(CornerTest, TwelveRoadsAtMostAreKept) {
  launchWithGate();
  for (int k = 0; k < 12; ++k) {
    const float finishes[] = {850, 750, 700};
    keepARoad(finishes[k / 4], static_cast<RoadGround>(k % 4));
  }
  ASSERT_EQ(keptCount(), 12u);
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->keptRoads.size(), 12u);
  draw(kMainRoad);
  draw(kBranch);
  corner = tryAndPlay(*corner);
  ASSERT_NE(corner, nullptr);
  EXPECT_FALSE(corner->canKeep()) << "the shelf is full";
  tap(*corner->keepButton);
  frames(1);
  EXPECT_EQ(keptCount(), 12u);
  EXPECT_FALSE(DrawnLevels::shared().keepDraft());
}

TEST_F(CornerTest, ABinInTheCornerRemovesAKeptRoadForGood) {
  launchWithGate();
  keepARoad(850);
  keepARoad(600);
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  ASSERT_EQ(corner->bins.size(), 2u);
  tap(*corner->bins[0]);
  frames(1);
  EXPECT_EQ(keptCount(), 1u);
  EXPECT_EQ(corner->keptRoads.size(), 1u);
  EXPECT_NEAR(DrawnLevels::shared().keptLevel(0).road().finish->x, 600, 1);
  DrawnLevels::shared().close();
  app_ = makeApplication();
  ASSERT_TRUE(app_->launched());
  EXPECT_EQ(keptCount(), 1u) << "removed for good";
  EXPECT_EQ(openLevelSelect(1)->pageCount(), 12);
}

TEST_F(CornerTest, ADamagedRecordIsSetAsideWithOneLogLine) {
  const std::filesystem::path shelf = root_ / "data" / RoadShelf::kFolderName;
  std::filesystem::create_directories(shelf);
  std::ofstream(shelf / "road1.bin", std::ios::binary) << "not a road at all";
  launchWithGate();
  EXPECT_EQ(keptCount(), 0u);
  int lines = 0;
  for (const std::string& line : events()) lines += line.find("set aside") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(screenType(), "Mainscreen") << "the game goes on";
  keepARoad(850);
  EXPECT_EQ(keptCount(), 1u) << "its place is free";
}

// The ink lands under the finger whatever the screen's shape and density.
struct InkCase {
  const char* name;
  int width;
  int height;
};

class InkTest : public CornerTest, public ::testing::WithParamInterface<InkCase> {};

TEST_P(InkTest, LandsUnderTheFinger) {
  const InkCase c = GetParam();
  launchWithGate(c.width, c.height);
  GrownUpsCorner* corner = openCorner();
  ASSERT_NE(corner, nullptr);
  draw({{300, 300}, {700, 500}});
  ASSERT_EQ(corner->drawing().road().strokes.size(), 1u);
  const RoadStroke& stroke = corner->drawing().road().strokes[0];
  EXPECT_NEAR(stroke.front().x, 300, 1);
  EXPECT_NEAR(stroke.front().y, 300, 1);
  EXPECT_NEAR(stroke.back().x, 700, 1);
  EXPECT_NEAR(stroke.back().y, 500, 1);
  // And the ink is drawn where the finger was: the first stamp's centre on the view.
  const engine::Vec2 seen = toView(*corner->canvas->ink()[0].front());
  const engine::Vec2 finger = onCanvas({300, 300});
  EXPECT_NEAR(seen.x, finger.x, 1);
  EXPECT_NEAR(seen.y, finger.y, 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, InkTest,
                         ::testing::Values(InkCase{"Landscape", 1024, 768},
                                           InkCase{"TabletTwiceThePixels", 2048, 1536},
                                           InkCase{"Upright", 768, 1024},
                                           InkCase{"Wide", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game_test

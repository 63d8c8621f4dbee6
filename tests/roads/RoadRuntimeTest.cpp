#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "DrawnLevel.h"
#include "RoadDrawings.h"
#include "RoadPicture.h"
#include "RoadShelf.h"
#include "SdlRenderDevice.h"
#include "engine/RenderPicture.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace roads_test {
namespace {

namespace fs = std::filesystem;

class RoadRuntimeTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string pattern = (fs::temp_directory_path() / "roads-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    storage_ = engine::posix::createStorage();
    const DrawnLevelBuild build = DrawnLevel::build(branchingRoad());
    ASSERT_TRUE(build.level);
    record_ = build.level->record();
  }
  void TearDown() override {
    engine::Stage::instance().reset();
    fs::remove_all(root_);
  }
  std::string folder() const { return (root_ / RoadShelf::kFolderName).string() + "/"; }
  // Puts a headless render device on the stage; the road pictures need one.
  static void useHeadlessDevice() {
    std::string error;
    auto device = engine::sdl::createHeadlessDevice(1024, 768, error);
    ASSERT_TRUE(device) << error;
    engine::Stage::instance().setRenderDevice(std::move(device));
  }

  fs::path root_;
  std::unique_ptr<engine::Storage> storage_;
  RoadRecord record_;
};

TEST_F(RoadRuntimeTest, KeptRoadsAreThereAfterAReopen) {
  RoadShelf shelf;
  shelf.open(*storage_, folder());
  EXPECT_TRUE(shelf.roads().empty());
  EXPECT_EQ(shelf.keep(record_), 1);
  EXPECT_EQ(shelf.keep(record_), 2);
  RoadShelf again;
  again.open(*storage_, folder());
  ASSERT_EQ(again.roads().size(), 2u);
  EXPECT_EQ(again.roads()[1].place, 2);
  EXPECT_EQ(again.roads()[1].record.encode(), record_.encode());
}

TEST_F(RoadRuntimeTest, ARemovedRoadFreesItsPlace) {
  RoadShelf shelf;
  shelf.open(*storage_, folder());
  shelf.keep(record_);
  shelf.keep(record_);
  EXPECT_TRUE(shelf.remove(1));
  EXPECT_FALSE(shelf.remove(1));
  EXPECT_FALSE(fs::exists(folder() + "road1.bin")) << "the record's file is gone";
  RoadShelf again;
  again.open(*storage_, folder());
  ASSERT_EQ(again.roads().size(), 1u);
  EXPECT_EQ(again.roads()[0].place, 2);
  EXPECT_EQ(again.keep(record_), 1);
}

TEST_F(RoadRuntimeTest, TheShelfHoldsTwelve) {
  RoadShelf shelf;
  shelf.open(*storage_, folder());
  for (std::size_t i = 0; i < kMaxKeptRoads; ++i) ASSERT_TRUE(shelf.keep(record_));
  EXPECT_TRUE(shelf.isFull());
  EXPECT_FALSE(shelf.keep(record_));
}

TEST_F(RoadRuntimeTest, ADamagedRecordIsSetAsideAndTheRestRead) {
  RoadShelf shelf;
  shelf.open(*storage_, folder());
  shelf.keep(record_);
  shelf.keep(record_);
  std::ofstream(folder() + "road1.bin", std::ios::binary | std::ios::trunc) << "FTRD garbage";
  RoadShelf again;
  again.open(*storage_, folder());
  ASSERT_EQ(again.roads().size(), 1u);
  EXPECT_EQ(again.roads()[0].place, 2);
  EXPECT_FALSE(fs::exists(folder() + "road1.bin"));
  EXPECT_EQ(again.keep(record_), 1);
}

TEST_F(RoadRuntimeTest, TheRoadPictureShowsRimAndFillOnTheRoadAndNothingBeside) {
  ASSERT_NO_FATAL_FAILURE(useHeadlessDevice());
  const DrawnLevelOpen opened = DrawnLevel::open(record_);
  ASSERT_TRUE(opened.level);
  for (float density : {1.0f, 2.0f}) {
    auto sprite = road_pictures::drawRoad(opened.level->paths(), opened.level->theme(), density);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize().width, 1024);
    EXPECT_EQ(sprite->contentSize().height, 768);
    // Read it back through another picture at one pixel per unit: the main road runs along
    // y 200 (row 568) from x 150 to 850.
    auto check = engine::RenderPicture::create(1024, 768);
    sprite->setPosition(512, 384);
    check->begin();
    check->drawNode(*sprite);
    check->end();
    const engine::PixelImage pixels = check->pixels();
    auto at = [&](int x, int y) {
      const std::size_t i = (static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4;
      return engine::Color4{pixels.rgba[i], pixels.rgba[i + 1], pixels.rgba[i + 2],
                            pixels.rgba[i + 3]};
    };
    // Farm: fill #FFF3C4 in the middle, rim #B07A33 near the edge, grass clear.
    const engine::Color4 middle = at(400, 568);
    EXPECT_NEAR(middle.r, 0xFF, 3);
    EXPECT_NEAR(middle.g, 0xF3, 3);
    EXPECT_NEAR(middle.b, 0xC4, 3);
    const engine::Color4 rim = at(400, 568 - 16);
    EXPECT_NEAR(rim.r, 0xB0, 3);
    EXPECT_NEAR(rim.g, 0x7A, 3);
    EXPECT_EQ(at(400, 568 - 30).a, 0);
    EXPECT_EQ(at(900, 100).a, 0);
  }
}

// The road picture has no file: after the renderer lost its textures the road is stamped again
// from its paths, so the board shows it as before, not the stand-in's checks.
TEST_F(RoadRuntimeTest, TheRoadPictureComesBackAsDrawnAfterTheRendererLostIt) {
  ASSERT_NO_FATAL_FAILURE(useHeadlessDevice());
  const DrawnLevelOpen opened = DrawnLevel::open(record_);
  ASSERT_TRUE(opened.level);
  engine::Stage& stage = engine::Stage::instance();
  stage.view().setFrameSize({1024, 768});
  stage.view().setDesignSize({1024, 768});
  auto road = road_pictures::drawRoad(opened.level->paths(), opened.level->theme(), 1.0f);
  ASSERT_TRUE(road);
  road->setPosition(512, 384);
  auto scene = engine::Scene::create();
  scene->addChild(road);
  stage.runWithScene(scene);
  auto frame = [&stage] {
    stage.step(1.0f / 60);
    stage.draw();
    return stage.renderDevice()->readViewPixels();
  };
  const engine::PixelImage before = frame();
  auto* sdl = dynamic_cast<engine::sdl::SdlRenderDevice*>(stage.renderDevice());
  ASSERT_TRUE(sdl);
  sdl->picturesLost();
  const engine::PixelImage after = frame();
  ASSERT_EQ(after.width, 1024);
  EXPECT_TRUE(after.rgba == before.rgba);
  // The fill in the middle of the main road (y 200, row 568), as drawn.
  const std::size_t middle = (568u * 1024 + 400) * 4;
  EXPECT_NEAR(after.rgba[middle + 1], 0xF3, 3);
}

// Seen at its own pixels, a straight road's edge stays as straight as a ruled line: the band
// reaches out as far (pixel coverage summed across the edge) all along it, at the rim's radius.
TEST_F(RoadRuntimeTest, AStraightRoadsEdgeShowsNoScallops) {
  ASSERT_NO_FATAL_FAILURE(useHeadlessDevice());
  const DrawnLevelOpen opened = DrawnLevel::open(record_);
  ASSERT_TRUE(opened.level);
  for (int density : {1, 2}) {
    auto sprite = road_pictures::drawRoad(opened.level->paths(), opened.level->theme(),
                                          static_cast<float>(density));
    ASSERT_TRUE(sprite);
    const int width = 1024 * density;
    auto check = engine::RenderPicture::create(width, 768 * density);
    sprite->setScale(static_cast<float>(density));
    sprite->setPosition(512.0f * density, 384.0f * density);
    check->begin();
    check->drawNode(*sprite);
    check->end();
    const engine::PixelImage pixels = check->pixels();
    // The main road's centre line, y 200, is this row; its lower edge lies below it.
    const int centreRow = (768 - 200) * density;
    double least = 1e9, most = 0;
    for (int x = 200 * density; x < 800 * density; ++x) {
      double reach = 0;
      for (int row = centreRow; row < centreRow + 25 * density; ++row) {
        reach += pixels.rgba[(static_cast<std::size_t>(row) * width + x) * 4 + 3] / 255.0;
      }
      least = std::min(least, reach);
      most = std::max(most, reach);
    }
    EXPECT_LT(most - least, 0.3) << density << "x";
    EXPECT_NEAR(least, 18.0 * density, 1.0) << density << "x";
  }
}

TEST_F(RoadRuntimeTest, TheDecorationsStandWhereTheLevelPlacedThemAtTheirSize) {
  const DrawnLevelOpen opened = DrawnLevel::open(record_);
  ASSERT_TRUE(opened.level);
  const auto& placed = opened.level->decorations();
  ASSERT_FALSE(placed.empty());
  auto board = road_pictures::decorate(placed);
  EXPECT_EQ(board->contentSize().width, 1024);
  EXPECT_EQ(board->contentSize().height, 768);
  ASSERT_EQ(board->children().size(), placed.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const engine::Node& sprite = *board->children()[i];
    EXPECT_EQ(sprite.pictureName(), art::motifPictureName(placed[i].motif));
    EXPECT_EQ(sprite.position().x, placed[i].centre.x);
    EXPECT_EQ(sprite.position().y, placed[i].centre.y);
    // A motif picture shows the motif at the largest radius.
    EXPECT_FLOAT_EQ(sprite.scaleX(), static_cast<float>(placed[i].radius / 54.0));
  }
}

}  // namespace
}  // namespace roads_test

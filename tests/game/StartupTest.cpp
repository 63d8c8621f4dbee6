// Launch, the narrow-screen test, and going to the background and back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GameFixture.h"
#include "Globals.h"
#include "PlayBoard.h"

namespace game_test {
namespace {

struct ScreenCase {
  int width;
  int height;
  bool narrow;
  engine::Size view;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height;
}

class NarrowScreenTest : public GameTest, public ::testing::WithParamInterface<ScreenCase> {};

// Every window lays out in the landscape design space: an upright one as the screen turned, a
// square one in the design's own shape, both letterboxed in the window they launched in.
TEST_P(NarrowScreenTest, ClassifiesTheScreenAndLaysOutInLandscape) {
  const ScreenCase c = GetParam();
  launch(c.width, c.height);
  engine::Stage& stage = engine::Stage::instance();
  EXPECT_EQ(isNarrowScreen, c.narrow);
  EXPECT_EQ(narrowScreenOffset, c.narrow ? 168 : 0);
  EXPECT_EQ(stage.view().windowSize(), (engine::Size{1024, 768}));
  EXPECT_EQ(stage.view().frameSize(), c.view);
  const engine::Size window{static_cast<float>(c.width), static_cast<float>(c.height)};
  EXPECT_EQ(stage.view().outputSize(), window) << "the window keeps its size";
  const engine::Rect shown = stage.view().viewport(window);
  EXPECT_NEAR(shown.size.width / shown.size.height, c.view.width / c.view.height, 1e-4);
  EXPECT_TRUE(shown.size.width == window.width || shown.size.height == window.height)
      << "the view fills the window across or up";
}

INSTANTIATE_TEST_SUITE_P(Screens, NarrowScreenTest,
                         ::testing::Values(ScreenCase{1920, 1080, true, {1920, 1080}},
                                           ScreenCase{2048, 1536, false, {2048, 1536}},
                                           // 7:10 in single precision lies just below 0.7.
                                           ScreenCase{1000, 700, true, {1000, 700}},
                                           ScreenCase{900, 900, false, {900, 675}},
                                           ScreenCase{768, 1024, false, {1024, 768}},
                                           ScreenCase{1080, 1920, true, {1920, 1080}}));

TEST_F(GameTest, LaunchSetsUpTheStageMusicAndStore) {
  launch();
  engine::Stage& stage = engine::Stage::instance();
  EXPECT_FALSE(stage.showsStats());
  EXPECT_DOUBLE_EQ(stage.frameInterval(), 1.0 / 60.0);
  ASSERT_EQ(stage.files().searchPaths().size(), 1u);
  EXPECT_EQ(stage.files().searchPaths()[0], stage.files().writablePath());
  EXPECT_EQ(stage.store().getFloat("AdScaleRatio", 0), 1.0f);
  engine::KeyValueStore reread;
  reread.open(stage.files().storage(),
              stage.files().writablePath() + engine::KeyValueStore::kFileName,
              app_->names().shortName);
  EXPECT_EQ(reread.getFloat("AdScaleRatio", 0), 1.0f) << "flushed to disk";
  EXPECT_EQ(stage.audio().musicVolume(), 0.3f);
  EXPECT_EQ(stage.audio().effectsVolume(), 1.0f) << "effects untouched at launch";
  const auto e = events();
  const auto play = std::find(e.begin(), e.end(), "music play BG.mp3 loop");
  ASSERT_NE(play, e.end());
  EXPECT_NE(std::find(play, e.end(), "music volume 0.3"), e.end());
  EXPECT_FALSE(titleType_.empty()) << "a first scene runs";
}

TEST_F(GameTest, TheGameNamesItselfAndItsStoreFileKeepsItsFormat) {
  launch();
  EXPECT_EQ(app_->names().title, "Footprint Trails");
  EXPECT_EQ(app_->names().shortName, "footprint-trails");
  std::ifstream in(root_ / "data" / engine::KeyValueStore::kFileName, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The file as every earlier version wrote it, checksum and all.
  EXPECT_EQ(text, "footprint-trails store 1\nAdScaleRatio 1\nend 1 915cacb3\n");
}

TEST_F(GameTest, LaunchCreatesAViewWhenThePlatformHasNone) {
  engine::Stage& stage = engine::Stage::instance();
  app_ = makeApplication();
  ASSERT_TRUE(app_->launched());
  EXPECT_TRUE(stage.view().hasView());
  EXPECT_NE(stage.runningScene(), nullptr);
}

TEST_F(GameTest, ContextAsksForRgba8Depth24Stencil8) {
  engine::ContextAttributes attributes{0, 0, 0, 0, 0, 0};
  makeApplication()->configureContext(attributes);
  EXPECT_EQ(attributes.redBits, 8);
  EXPECT_EQ(attributes.greenBits, 8);
  EXPECT_EQ(attributes.blueBits, 8);
  EXPECT_EQ(attributes.alphaBits, 8);
  EXPECT_EQ(attributes.depthBits, 24);
  EXPECT_EQ(attributes.stencilBits, 8);
}

TEST_F(GameTest, BackgroundStopsTheLoopAndTheRatingTickThenForegroundResumes) {
  launch();
  PlayBoard* board = openBoard(1);
  frames(59);
  ASSERT_EQ(board->playTicks, 10);
  clearTrace();
  app_->enteredBackground();
  EXPECT_FALSE(engine::Stage::instance().isLoopRunning());
  EXPECT_EQ(events(), (std::vector<std::string>{"music pause", "effects pause"}));
  frames(600);
  EXPECT_EQ(board->playTicks, 10) << "paused time does not count";
  clearTrace();
  app_->enteringForeground();
  EXPECT_TRUE(engine::Stage::instance().isLoopRunning());
  EXPECT_EQ(events(), (std::vector<std::string>{"music resume", "effects resume"}));
  frames(6);
  EXPECT_EQ(board->playTicks, 11);
}

}  // namespace
}  // namespace game_test

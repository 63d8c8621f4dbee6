// The level select: panels parked by level, arrows with their dimmed ends, panel taps, Home and
// Back, and the narrow-screen offsets.
#include "GameFixture.h"
#include "Globals.h"
#include "LevelSelect.h"
#include "PlayBoard.h"

namespace game_test {
namespace {

constexpr float kPanelY = 410;

struct OpenCase {
  int level;
  std::uint8_t previous;
  std::uint8_t next;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
  *os << "level" << c.level;
}

class LevelSelectOpenTest : public GameTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(LevelSelectOpenTest, ParksThePanelsAndSlidesTheCurrentOneIn) {
  const OpenCase c = GetParam();
  launch();
  LevelSelect* screen = openLevelSelect(c.level);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->previousButton->opacity(), c.previous);
  EXPECT_EQ(screen->nextButton->opacity(), c.next);
  // Back-in-out first pulls the panel back (further right) before it slides in.
  EXPECT_GT(screen->levelPanels[c.level]->position().x, 1700);
  wait(0.5);
  for (int n = 1; n <= 11; ++n) {
    const float x = n < c.level ? -700 : n == c.level ? 512 : 1700;
    EXPECT_NEAR(screen->levelPanels[n]->position().x, x, 1e-3) << n;
    EXPECT_EQ(screen->levelPanels[n]->position().y, kPanelY) << n;
    EXPECT_EQ(screen->levelPanels[n]->pictureName(),
              n == 11 ? "CornerPanel.png" : "Level" + std::to_string(n) + "panel.png");
  }
  EXPECT_EQ(screen->previousButton->position(), (engine::Vec2{32, 384}));
  EXPECT_EQ(screen->nextButton->position(), (engine::Vec2{992, 384}));
  EXPECT_EQ(screen->homeButton->position(), (engine::Vec2{50.76f, 718.45f}));
  EXPECT_FLOAT_EQ(screen->homeButton->scaleX(), 0.9f);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSelectOpenTest,
                         ::testing::Values(OpenCase{1, 150, 255}, OpenCase{5, 255, 255},
                                           OpenCase{10, 255, 255}, OpenCase{11, 255, 150}));

TEST_F(GameTest, ArrowsPageClampAndIgnoreASecondTapWithinTheirPress) {
  launch();
  LevelSelect* screen = openLevelSelect(8);
  wait(0.5);
  clearTrace();
  tap(*screen->nextButton);
  EXPECT_EQ(currentLevel, 9);
  wait(0.3);
  tap(*screen->nextButton);  // a third of a second later: the arrow still presses
  tap(*screen->previousButton);
  EXPECT_EQ(currentLevel, 9);
  EXPECT_EQ(count("effect play click.mp3"), 1);
  wait(0.1);
  tap(*screen->nextButton);
  EXPECT_EQ(currentLevel, 10);
  EXPECT_EQ(screen->nextButton->opacity(), 255) << "the corner's page follows";
  wait(0.5);
  tap(*screen->nextButton);
  EXPECT_EQ(currentLevel, 11);
  EXPECT_EQ(screen->nextButton->opacity(), 150);
  EXPECT_EQ(screen->previousButton->opacity(), 255);
  wait(0.5);
  EXPECT_NEAR(screen->levelPanels[10]->position().x, -700, 1e-3);
  EXPECT_NEAR(screen->levelPanels[11]->position().x, 512, 1e-3);
  EXPECT_EQ(screen->levelPanels[11]->pictureName(), "CornerPanel.png");
  tap(*screen->nextButton);
  EXPECT_EQ(currentLevel, 11) << "no wrap past the last page";
  EXPECT_EQ(count("effect play click.mp3"), 3);
  wait(0.5);
  tap(*screen->previousButton);
  EXPECT_EQ(currentLevel, 10);
  EXPECT_EQ(screen->nextButton->opacity(), 255);
  wait(0.5);
  EXPECT_NEAR(screen->levelPanels[11]->position().x, 1700, 1e-3);
  EXPECT_NEAR(screen->levelPanels[10]->position().x, 512, 1e-3);
}

// A small finger lands beside the arrow's middle: anywhere in its box pages, just past its
// inner edge does not. Offsets are view pixels from the arrow's centre, pointing inwards.
struct ArrowTapCase {
  int width, height;
  float inwards, down;
  bool pages;
};

void PrintTo(const ArrowTapCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " " << c.inwards << " in, " << c.down << " down";
}

class ArrowTapTest : public GameTest, public ::testing::WithParamInterface<ArrowTapCase> {};

TEST_P(ArrowTapTest, ATapBesideTheArrowsMiddlePagesAnywhereInItsBox) {
  const ArrowTapCase c = GetParam();
  launch(c.width, c.height);
  LevelSelect* screen = openLevelSelect(5);
  wait(0.5);
  clearTrace();
  const engine::Vec2 next = toView(*screen->nextButton);
  tap({next.x - c.inwards, next.y + c.down});
  EXPECT_EQ(currentLevel, c.pages ? 6 : 5) << "Next";
  wait(0.5);
  const engine::Vec2 previous = toView(*screen->previousButton);
  tap({previous.x + c.inwards, previous.y + c.down});
  EXPECT_EQ(currentLevel, 5) << "Previous";
  EXPECT_EQ(count("effect play click.mp3"), c.pages ? 2 : 0);
}

// At 1920 x 1080 a unit of the squeezed layer is 1.41 view pixels both ways.
INSTANTIATE_TEST_SUITE_P(
    Offsets, ArrowTapTest,
    ::testing::Values(ArrowTapCase{1024, 768, 21, 0, true}, ArrowTapCase{1024, 768, -21, 0, true},
                      ArrowTapCase{1024, 768, 30, 0, true}, ArrowTapCase{1024, 768, -30, 0, true},
                      ArrowTapCase{1024, 768, 21, 60, true},
                      ArrowTapCase{1024, 768, -21, -60, true},
                      ArrowTapCase{1024, 768, 36, 0, false}, ArrowTapCase{1024, 768, 0, 68, false},
                      ArrowTapCase{1920, 1080, 21, 0, true}, ArrowTapCase{1920, 1080, 42, 80, true},
                      ArrowTapCase{1920, 1080, 50, 0, false}));

// The box of a sprite of the level select in view pixels: left, top, right, bottom.
struct ViewBox {
  float left, top, right, bottom;
  bool overlaps(const ViewBox& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};

class LevelSelectFitTest : public GameTest,
                           public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  ViewBox viewBox(const engine::Sprite& sprite) const {
    const engine::Rect box = sprite.boundingBox();
    const engine::Vec2 a = toView(*sprite.parent(), {box.minX(), box.maxY()});
    const engine::Vec2 b = toView(*sprite.parent(), {box.maxX(), box.minY()});
    return {a.x, a.y, b.x, b.y};
  }
};

TEST_P(LevelSelectFitTest, ArrowsStandWholeAtTheEdgesClearOfThePanelAndHome) {
  const auto [width, height] = GetParam();
  launch(width, height);
  LevelSelect* screen = openLevelSelect(5);
  wait(0.5);
  const ViewBox panel = viewBox(*screen->levelPanels[5]);
  const ViewBox home = viewBox(*screen->homeButton);
  const ViewBox previous = viewBox(*screen->previousButton);
  const ViewBox next = viewBox(*screen->nextButton);
  for (const ViewBox& arrow : {previous, next}) {
    EXPECT_GE(arrow.left, -0.01f);
    EXPECT_LE(arrow.right, width + 0.01f);
    EXPECT_GE(arrow.top, 0);
    EXPECT_LE(arrow.bottom, height);
    EXPECT_FALSE(arrow.overlaps(panel));
    EXPECT_FALSE(arrow.overlaps(home));
  }
  EXPECT_LT(previous.left, 4) << "a finger at the very edge still meets Previous";
  EXPECT_GT(next.right, width - 4) << "and Next";
}

INSTANTIATE_TEST_SUITE_P(Screens, LevelSelectFitTest,
                         ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}));

TEST_F(GameTest, PagingBackToOneDimsPrevious) {
  launch();
  LevelSelect* screen = openLevelSelect(2);
  wait(0.5);
  tap(*screen->previousButton);
  EXPECT_EQ(currentLevel, 1);
  EXPECT_EQ(screen->previousButton->opacity(), 150);
  EXPECT_EQ(screen->nextButton->opacity(), 255);
  wait(0.5);
  clearTrace();
  tap(*screen->previousButton);
  EXPECT_EQ(currentLevel, 1);
  EXPECT_EQ(count("effect play click.mp3"), 0);
}

// The panel of level 3 is moved under the Previous arrow (the screen is the real one): a tap on
// the dimmed arrow is no arrow tap and reaches the panel; on a bright arrow the arrow takes it.
class DimmedArrowTest : public GameTest, public ::testing::WithParamInterface<int> {};

TEST_P(DimmedArrowTest, ATapOnADimmedArrowFallsThroughToThePanels) {
  const int level = GetParam();
  launch();
  LevelSelect* screen = openLevelSelect(level);
  wait(0.5);
  screen->levelPanels[3]->setPosition(screen->previousButton->position());
  clearTrace();
  tap(*screen->previousButton);
  if (level == 1) {
    EXPECT_EQ(count("effect play click.mp3"), 0);
    EXPECT_EQ(count("effect play object_tap_sparkle.mp3"), 1);
    EXPECT_EQ(currentLevel, 3);
    wait(0.6);
    EXPECT_NE(this->screen<PlayBoard>(), nullptr);
  } else {
    EXPECT_EQ(count("effect play click.mp3"), 1);
    EXPECT_EQ(count("effect play object_tap_sparkle.mp3"), 0);
    EXPECT_EQ(currentLevel, level - 1);
  }
}

INSTANTIATE_TEST_SUITE_P(DimmedAndBright, DimmedArrowTest, ::testing::Values(1, 5));

TEST_F(GameTest, APanelTapStartsThatLevelHalfASecondLater) {
  launch();
  LevelSelect* screen = openLevelSelect(5);
  wait(0.3);
  clearTrace();
  ASSERT_NEAR(screen->levelPanels[5]->position().x, 512, 200) << "on its way in";
  tap(*screen->levelPanels[5]);
  ASSERT_EQ(count("effect play object_tap_sparkle.mp3"), 0) << "ignored while it slides in";
  wait(0.2);
  tap(*screen->levelPanels[5]);
  const double tapped = engine::Stage::instance().time() - 1.0 / 60;
  EXPECT_EQ(count("effect play object_tap_sparkle.mp3"), 1);
  EXPECT_FALSE(screen->touchListener->isEnabled());
  EXPECT_EQ(currentLevel, 5);
  wait(0.1 - 1.0 / 60);
  EXPECT_NEAR(screen->levelPanels[5]->scaleX(), 0.5f, 1e-3) << "it flips about its upright";
  tap(*screen->nextButton);
  EXPECT_EQ(currentLevel, 5) << "no taps while leaving";
  wait(0.5);
  PlayBoard* board = this->screen<PlayBoard>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->road->pictureName(), "Level5road.png");
  EXPECT_NEAR(lastTime("scene PlayArea1") - tapped, 0.5, 1.5 / 60);
}

TEST_F(GameTest, HomeLeavesForTheTitleAfterItsPress) {
  launch();
  LevelSelect* screen = openLevelSelect(4);
  wait(0.5);
  clearTrace();
  tap(*screen->homeButton);
  const double tapped = engine::Stage::instance().time() - 1.0 / 60;
  EXPECT_EQ(count("effect play click.mp3"), 1);
  EXPECT_FALSE(screen->touchListener->isEnabled());
  wait(0.2 - 1.0 / 60);
  EXPECT_NEAR(screen->homeButton->scaleX(), 0.8f, 1e-4);
  tap(*screen->nextButton);
  EXPECT_EQ(count("effect play click.mp3"), 1) << "no taps while leaving";
  wait(0.3);
  EXPECT_EQ(screenType(), titleType_);
  EXPECT_NEAR(lastTime("scene " + titleType_) - tapped, 0.4, 1.5 / 60);
}

TEST_F(GameTest, BackReturnsToTheTitleAtOnceEvenWhileLeaving) {
  launch();
  LevelSelect* screen = openLevelSelect(7);
  wait(0.5);
  tap(*screen->levelPanels[7]);
  ASSERT_FALSE(screen->touchListener->isEnabled());
  clearTrace();
  engine::Stage::instance().keyReleased(engine::KeyCode::Back);
  EXPECT_EQ(count("effect play click.mp3"), 1);
  frames(1);
  EXPECT_EQ(screenType(), titleType_);
  EXPECT_EQ(events().back(), "scene " + titleType_);
}

TEST_F(GameTest, TouchEndsAreKeptInLayerCoordinatesWithoutALogLine) {
  launch();
  openLevelSelect(3);
  clearTrace();
  tap({100, 68});
  LevelSelect* select = screen<LevelSelect>();
  ASSERT_NE(select, nullptr);
  EXPECT_NEAR(select->touchPoint.x, 100.0f, 0.005f);
  EXPECT_NEAR(select->touchPoint.y, 700.0f, 0.005f);
  for (const auto& line : events()) EXPECT_NE(line.rfind("log ", 0), 0u) << line;
}

TEST_F(GameTest, NarrowScreenMovesTheEdgeItemsOutAndSqueezesTheLayer) {
  launch(1920, 1080);
  LevelSelect* screen = openLevelSelect(5);
  EXPECT_EQ(screen->scaleX(), 0.75f);
  EXPECT_EQ(screen->background->scaleX(), 1.35f);
  EXPECT_EQ(screen->previousButton->position().x, static_cast<float>(32 - 168));
  EXPECT_EQ(screen->nextButton->position().x, static_cast<float>(992 + 168));
  EXPECT_EQ(screen->homeButton->position().x, static_cast<float>(50.76 - 168));
  const engine::Vec2 next = toView(*screen->nextButton);
  EXPECT_GT(next.x, 1860) << "at the right edge of the screen";
  EXPECT_LT(next.x, 1920);
  wait(0.5);
  tap(*screen->previousButton);
  EXPECT_EQ(currentLevel, 4);
  wait(0.5);
  EXPECT_EQ(screen->levelPanels[5]->position().x, 1868) << "parked right by the integer sum";
  EXPECT_NEAR(screen->levelPanels[4]->position().x, 512, 1e-3);
}

TEST_F(GameTest, APageOutsideThePagesOpensOnTheNearestEnd) {
  launch();
  LevelSelect* screen = openLevelSelect(12);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(currentLevel, 11);
  EXPECT_EQ(screen->nextButton->opacity(), 150);
  wait(0.5);
  EXPECT_NEAR(screen->levelPanels[11]->position().x, 512, 1e-3);
}

}  // namespace
}  // namespace game_test

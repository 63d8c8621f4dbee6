// Launched in an upright or square window, the game lays out in landscape, letterboxed whole:
// every button, arrow and marker lies on the window and takes a finger there, and a tablet
// turned to landscape afterwards fills the window and plays on. Touches go in where the window
// shows the sprite, through the letterbox, as a platform's pointer does.
#include <cmath>
#include <optional>

#include "Globals.h"
#include "LevelCompletePopup.h"
#include "LevelDef.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"
#include "UiFixture.h"

namespace ui_test {
namespace {

struct WindowCase {
  const char* name;
  engine::Size window;
  /// The view's width over its height: the screen turned to landscape, or the design space's
  /// in a square window (the narrow-screen rules make up for a wide one).
  float aspect;
  /// The window's size once the tablet is turned, right after the title comes up.
  std::optional<engine::Size> turned;
};

void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

class PortraitTest : public UiTest, public ::testing::WithParamInterface<WindowCase> {
 public:
  engine::Size window() const { return engine::Stage::instance().view().outputSize(); }

  /// A point of `node`'s space where the window shows it, in window pixels.
  engine::Vec2 onWindow(const engine::Node& node, engine::Vec2 local) const {
    const engine::Stage& stage = engine::Stage::instance();
    return stage.view().designToOutput(window()).apply(node.convertToWorldSpace(local));
  }
  /// The centre of what `sprite` shows, in window pixels.
  engine::Vec2 centreOnWindow(const engine::Node& sprite) const {
    const engine::Size size = sprite.contentSize();
    return onWindow(sprite, {size.width / 2, size.height / 2});
  }

  /// True when every corner of what `sprite` shows lies on the window.
  bool wholeOnWindow(const engine::Node& sprite) const {
    const engine::Size size = sprite.contentSize();
    const engine::Size w = window();
    for (const engine::Vec2 corner :
         {engine::Vec2{0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}}) {
      const engine::Vec2 at = onWindow(sprite, corner);
      if (at.x < -0.5f || at.y < -0.5f || at.x > w.width + 0.5f || at.y > w.height + 0.5f) {
        return false;
      }
    }
    return true;
  }

  /// `at` in window pixels as the view pixel a pointer there reaches.
  engine::Vec2 fromWindow(engine::Vec2 at) const {
    return engine::Stage::instance().view().pointerMapping(window()).toView(at);
  }
  void tapOnWindow(const engine::Node& sprite) {
    ASSERT_TRUE(wholeOnWindow(sprite)) << sprite.pictureName() << " reaches past the window";
    tap(fromWindow(centreOnWindow(sprite)));
  }

  /// Drags a finger on the window from the first footprint along the shortest trail to the goal,
  /// in steps of at most 4 units, one frame each.
  void traceOnWindow(PlayBoard& board) {
    const std::vector<int> path = shortestTrail(currentLevel, levelDef(currentLevel)->goalSlot);
    ASSERT_FALSE(path.empty());
    engine::Vec2 at = board.guideSteps[path[0]]->position();
    down(fromWindow(onWindow(board, at)));
    frames(1);
    for (std::size_t k = 1; k < path.size() && !board.levelComplete; ++k) {
      const engine::Vec2 to = board.guideSteps[path[k]]->position();
      const int steps = std::max(1, static_cast<int>(std::ceil(at.distance(to) / 4)));
      const engine::Vec2 from = at;
      for (int s = 1; s <= steps && !board.levelComplete; ++s) {
        at = from + (to - from) * (static_cast<float>(s) / steps);
        move(fromWindow(onWindow(board, at)));
        frames(1);
      }
    }
    up(fromWindow(onWindow(board, at)));
    ASSERT_TRUE(board.levelComplete) << "level " << currentLevel;
  }
};

TEST_P(PortraitTest, EveryScreenLiesOnTheWindowAndTakesTapsThere) {
  const WindowCase c = GetParam();
  launchWithHost(static_cast<int>(c.window.width), static_cast<int>(c.window.height));
  engine::Stage& stage = engine::Stage::instance();
  EXPECT_EQ(stage.view().windowSize(), (engine::Size{1024, 768}));
  if (c.turned) stage.view().setOutputSize(*c.turned);
  const engine::Rect shown = stage.view().viewport(window());
  EXPECT_NEAR(shown.size.width / shown.size.height, c.aspect, 1e-3);
  if (c.turned) {
    EXPECT_EQ(shown.origin, (engine::Vec2{0, 0})) << "turned, the view fills the window";
    EXPECT_EQ(shown.size, window());
  }

  TitleScreen* title = screen<TitleScreen>();
  ASSERT_NE(title, nullptr);
  wait(0.5);
  for (const engine::Node* sprite :
       {title->titleSprite, title->playBackdrop, title->soundButton, title->musicButton}) {
    EXPECT_TRUE(wholeOnWindow(*sprite)) << sprite->pictureName();
  }
  tapOnWindow(*title->playBackdrop);
  wait(0.5);
  LevelSelect* levels = screen<LevelSelect>();
  ASSERT_NE(levels, nullptr);

  for (int level = 2; level <= 11; ++level) {
    wait(0.6);
    tapOnWindow(*levels->nextButton);
    ASSERT_EQ(currentLevel, level);
  }
  wait(0.6);
  EXPECT_EQ(levels->nextButton->opacity(), 150) << "dimmed on the corner's page, the last";
  for (const engine::Node* sprite :
       {levels->homeButton, levels->previousButton, levels->levelPanels[11]}) {
    EXPECT_TRUE(wholeOnWindow(*sprite)) << sprite->pictureName();
  }
  tapOnWindow(*levels->homeButton);
  wait(0.5);
  title = screen<TitleScreen>();
  ASSERT_NE(title, nullptr);
  tapOnWindow(*title->playBackdrop);
  wait(1.0);
  levels = screen<LevelSelect>();
  ASSERT_NE(levels, nullptr);
  ASSERT_EQ(currentLevel, 1);
  tapOnWindow(*levels->levelPanels[1]);
  wait(0.5);

  PlayBoard* board = screen<PlayBoard>();
  ASSERT_NE(board, nullptr);
  for (const engine::Node* sprite : std::initializer_list<const engine::Node*>{
           board->startMarker, board->finishMarker, board->settingsPanel->settingsButton}) {
    EXPECT_TRUE(wholeOnWindow(*sprite)) << sprite->pictureName();
  }
  traceOnWindow(*board);
  wait(3.0);
  LevelCompletePopup* popup = popupOf(*board);
  ASSERT_NE(popup, nullptr);
  for (const engine::Node* sprite :
       {popup->panel, popup->restartButton, popup->nextButton, popup->levelButton}) {
    EXPECT_TRUE(wholeOnWindow(*sprite)) << sprite->pictureName();
  }
  tapOnWindow(*popup->nextButton);
  wait(0.5);
  ASSERT_EQ(screenType(), "PlayArea1");
  EXPECT_EQ(currentLevel, 2);
  EXPECT_EQ(screen<PlayBoard>()->road->pictureName(), "Level2road.png");
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PortraitTest,
    ::testing::Values(
        WindowCase{"Upright4x3", {768, 1024}, 4.0f / 3, std::nullopt},
        WindowCase{"UprightTwiceThePixels", {1536, 2048}, 4.0f / 3, std::nullopt},
        WindowCase{"UprightNarrow", {1080, 1920}, 16.0f / 9, std::nullopt},
        WindowCase{"Square", {900, 900}, 4.0f / 3, std::nullopt},
        WindowCase{"UprightThenTurned", {768, 1024}, 4.0f / 3, engine::Size{1024, 768}},
        WindowCase{"UprightNarrowThenTurned", {1080, 1920}, 16.0f / 9, engine::Size{1920, 1080}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// After the turn the view is the screen a landscape launch would have had: the same size, the
// same squeeze, the same sprites in the same view pixels.
TEST_F(UiTest, TurnedToLandscapeTheBoardIsTheOneALandscapeLaunchShows) {
  struct Seen {
    engine::Size view;
    bool narrow;
    std::vector<engine::Vec2> sprites;
  };
  const auto seen = [this](int width, int height, std::optional<engine::Size> turnTo) {
    launchWithHost(width, height);
    engine::Stage& stage = engine::Stage::instance();
    if (turnTo) stage.view().setOutputSize(*turnTo);
    PlayBoard* board = openBoard(1);
    Seen s{stage.view().frameSize(), isNarrowScreen, {}};
    for (const engine::Node* sprite : {board->startMarker, board->finishMarker, board->road}) {
      s.sprites.push_back(stage.view()
                              .designToOutput(stage.view().outputSize())
                              .apply(sprite->parent()->convertToWorldSpace(sprite->position())));
    }
    stage.reset();
    harness::resetGlobals();
    return s;
  };
  for (const auto& [upright, landscape] :
       {std::pair<engine::Size, engine::Size>{{768, 1024}, {1024, 768}},
        {{1080, 1920}, {1920, 1080}}}) {
    const Seen turned =
        seen(static_cast<int>(upright.width), static_cast<int>(upright.height), landscape);
    const Seen launched =
        seen(static_cast<int>(landscape.width), static_cast<int>(landscape.height), std::nullopt);
    EXPECT_EQ(turned.view, launched.view);
    EXPECT_EQ(turned.narrow, launched.narrow);
    ASSERT_EQ(turned.sprites.size(), launched.sprites.size());
    for (std::size_t i = 0; i < turned.sprites.size(); ++i) {
      EXPECT_NEAR(turned.sprites[i].x, launched.sprites[i].x, 1e-3) << i;
      EXPECT_NEAR(turned.sprites[i].y, launched.sprites[i].y, 1e-3) << i;
    }
  }
}

}  // namespace
}  // namespace ui_test

#include "GameApplication.h"

#include "DrawnLevels.h"
#include "GameSounds.h"
#include "Globals.h"
#include "GrownUpsCorner.h"
#include "LevelSelect.h"
#include "Navigation.h"
#include "PlayBoard.h"
#include "RoadShelf.h"
#include "TitleScreen.h"
#include "engine/Stage.h"

namespace {

constexpr std::int32_t kNarrowScreenOffset = 168;
// The meadow of the title's background (mainscreen_background.svg): the bars beside the view
// in a window of another shape than the view's (upright, square, turned or resized).
constexpr engine::Color4 kLetterboxColor{126, 217, 87, 255};

// Read before the view and design sizes are set, while the frame size is the screen. The
// quotient is single precision on purpose: 7:10 lands just below 0.7 and counts as narrow.
bool isNarrow(engine::Size pixels) {
  const float q =
      pixels.width > pixels.height ? pixels.height / pixels.width : pixels.width / pixels.height;
  return static_cast<double>(q) <= 0.7;
}

// Every layout is drawn for this space, whatever the window's shape at launch.
constexpr engine::Size kDesignSize{1024, 768};

// The view the game lays out in: the screen as it is when it is wider than high, the screen
// turned when it is higher than wide (so turning the tablet fills it as a landscape launch
// would), and the design space's own shape in a square. Where the window has another shape, the
// view stands letterboxed in it.
engine::Size landscapeView(engine::Size pixels) {
  if (pixels.width > pixels.height) return pixels;
  if (pixels.height > pixels.width) return {pixels.height, pixels.width};
  return {pixels.width, pixels.width * kDesignSize.height / kDesignSize.width};
}

// Every screen reaches the others through these, so none includes another.
void setScreenBuilders() {
  setScreenBuilder(ScreenName::Title, createTitleScene);
  setScreenBuilder(ScreenName::LevelSelect, LevelSelect::createScene);
  setScreenBuilder(ScreenName::Board, PlayBoard::createScene);
  setScreenBuilder(ScreenName::Corner, GrownUpsCorner::createScene);
}

}  // namespace

engine::ApplicationNames GameApplication::names() const {
  return {"Footprint Trails", "footprint-trails"};
}

void GameApplication::configureContext(engine::ContextAttributes& attributes) {
  attributes.redBits = 8;
  attributes.greenBits = 8;
  attributes.blueBits = 8;
  attributes.alphaBits = 8;
  attributes.depthBits = 24;
  attributes.stencilBits = 8;
}

bool GameApplication::launched() {
  setScreenBuilders();
  auto& stage = engine::Stage::instance();
  if (!stage.view().hasView()) stage.view().setFrameSize({1024, 768});
  stage.setShowStats(false);
  stage.setFrameInterval(1.0 / 60.0);
  stage.files().setSearchPaths({stage.files().writablePath()});
  stage.store().setFloat("AdScaleRatio", 1.0f);
  stage.store().flush();
  DrawnLevels::shared().open(stage.files().storage(),
                             stage.files().writablePath() + RoadShelf::kFolderName + "/");
  const engine::Size screen = stage.view().frameSize();
  isNarrowScreen = isNarrow(screen);
  stage.audio().playMusic(kBackgroundMusic, true);
  stage.audio().setMusicVolume(kMusicVolume);
  if (isNarrowScreen) narrowScreenOffset = kNarrowScreenOffset;
  stage.view().setViewSize(landscapeView(screen));
  stage.view().setDesignSize(kDesignSize);
  stage.view().setLetterboxColor(kLetterboxColor);
  stage.runWithScene(createTitleScene());
  return true;
}

void GameApplication::enteredBackground() {
  auto& stage = engine::Stage::instance();
  stage.stopLoop();
  stage.audio().pauseMusic();
  stage.audio().pauseAllEffects();
}

void GameApplication::enteringForeground() {
  auto& stage = engine::Stage::instance();
  stage.startLoop();
  stage.audio().resumeMusic();
  stage.audio().resumeAllEffects();
}

std::shared_ptr<engine::Scene> createTitleScene() {
  return TitleScreen::createScene();
}

std::unique_ptr<engine::Application> makeApplication() {
  return std::make_unique<GameApplication>();
}

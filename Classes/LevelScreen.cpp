#include "LevelScreen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "GameSounds.h"
#include "Globals.h"
#include "LevelDef.h"
#include "Navigation.h"
#include "Screen.h"
#include "engine/Log.h"
#include "engine/Stage.h"

namespace {

constexpr float kPanelY = 410.0f;
constexpr float kRightParkingX = 1700.0f;
constexpr float kLeftParkingX = -700.0f;
// The arrows' 64-unit boxes are their tap areas and end at the screen's edges.
constexpr double kPreviousX = 32;
constexpr double kNextX = 992;
constexpr double kHomeX = 50.76;
constexpr float kHomeY = 718.45f;
constexpr float kHomeScale = 0.9f;
constexpr std::uint8_t kEnabled = 255;
constexpr std::uint8_t kDimmed = 150;
constexpr float kSlideSeconds = 0.5f;
constexpr float kPressSeconds = 0.2f;
constexpr float kHomeDelay = 0.4f;
constexpr float kPlayDelay = 0.5f;
constexpr float kNarrowSqueeze = 0.75f;
constexpr float kNarrowBackgroundWidth = 1.35f;
constexpr const char* kPanelSound = "object_tap_sparkle.mp3";

// The edge items move outward by the narrow-screen offset; the sum is formed in double.
float edgeX(double x, int offset) {
  return static_cast<float>(x + offset);
}

engine::ActionPtr press(float pressed, float released) {
  return engine::sequence(
      {engine::scaleTo(kPressSeconds, pressed), engine::scaleTo(kPressSeconds, released)});
}

void playEffect(const char* file) {
  engine::Stage::instance().audio().playEffect(file);
}

}  // namespace

std::shared_ptr<engine::Scene> LevelScreen::createScene() {
  return sceneWith(create());
}

std::shared_ptr<LevelScreen> LevelScreen::create() {
  return createLayer<LevelScreen>();
}

bool LevelScreen::init() {
  if (!Layer::init()) return false;
  // Only ever 1 to 10; anything else would leave no panel to show and index past the panels.
  if (Current_level < 1 || Current_level > kLevelCount) {
    engine::log("Level %d does not exist; showing the nearest", Current_level);
    Current_level = std::clamp(Current_level, 1, kLevelCount);
  }
  const engine::Size window = engine::Stage::instance().view().windowSize();
  background = addSprite("Mainscreenbackground.png", {window.width / 2, window.height / 2}, 1);
  for (const LevelDef& level : allLevels()) {
    char name[32];
    std::snprintf(name, sizeof name, "Level%dpanel.png", level.number);
    levelPanels[level.number] = addSprite(name, {kRightParkingX, kPanelY}, 1);
  }
  previousButton =
      addSprite("Previousbutton.png", {edgeX(kPreviousX, -iphone5_Pos), window.height / 2}, 1);
  nextButton = addSprite("Nextbutton.png", {edgeX(kNextX, iphone5_Pos), window.height / 2}, 1);
  homeButton = addSprite("Home.png", {edgeX(kHomeX, -iphone5_Pos), kHomeY}, kHomeScale);
  for (int n = 1; n < Current_level; ++n)
    levelPanels[n]->setPosition(kLeftParkingX * fitX(), kPanelY);
  if (Current_level == 1) previousButton->setOpacity(kDimmed);
  if (Current_level == kLevelCount) nextButton->setOpacity(kDimmed);
  SetThumb();
  registerScreenListeners(*this);
  if (isIphone5) {
    setScaleX(kNarrowSqueeze);
    background->setScaleX(kNarrowBackgroundWidth);
  }
  return true;
}

engine::Sprite* LevelScreen::addSprite(const std::string& file, engine::Vec2 position,
                                       float scale) {
  auto sprite = engine::Sprite::create(file);
  sprite->setPosition(position);
  sprite->setScale(scale * fitX(), scale * fitY());
  addChild(sprite, 0);
  return sprite.get();
}

void LevelScreen::SetThumb() {
  engine::Sprite* panel = levelPanels[Current_level];
  const float middle = engine::Stage::instance().view().windowSize().width / 2;
  panel->runAction(
      engine::easeBackInOut(engine::moveTo(kSlideSeconds, {middle, panel->position().y})));
}

void LevelScreen::select_play() {
  goToScreen(ScreenName::Board);
}

void LevelScreen::go_to_home() {
  goToScreen(ScreenName::Title);
}

bool LevelScreen::onTouchBegan(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
  if (homeButton->boundingBox().contains(touchPoint)) {
    playEffect(kClickSound);
    homeButton->runAction(press(0.8f, kHomeScale));
    scheduleOnce([this](float) { go_to_home(); }, kHomeDelay, "go_to_home");
    setTouchOff();
  }
  if (!tryNext() && !tryPrevious()) tryPanels();
  return true;
}

bool LevelScreen::arrowsIdle() const {
  return nextButton->numberOfRunningActions() == 0 && previousButton->numberOfRunningActions() == 0;
}

bool LevelScreen::tryNext() {
  if (!nextButton->boundingBox().contains(touchPoint) || nextButton->opacity() != kEnabled ||
      !arrowsIdle()) {
    return false;
  }
  playEffect(kClickSound);
  nextButton->runAction(press(0.8f, 1.0f));
  previousButton->setOpacity(kEnabled);
  ++Current_level;
  if (Current_level == kLevelCount) nextButton->setOpacity(kDimmed);
  const int level = Current_level;
  const float middle = engine::Stage::instance().view().windowSize().width / 2;
  levelPanels[level - 1]->runAction(engine::moveTo(kSlideSeconds, {kLeftParkingX, kPanelY}));
  levelPanels[level]->runAction(engine::moveTo(kSlideSeconds, {middle, kPanelY}));
  return true;
}

bool LevelScreen::tryPrevious() {
  if (!previousButton->boundingBox().contains(touchPoint) ||
      previousButton->opacity() != kEnabled || !arrowsIdle()) {
    return false;
  }
  playEffect(kClickSound);
  previousButton->runAction(press(0.8f, 1.0f));
  --Current_level;
  nextButton->setOpacity(kEnabled);
  if (Current_level == 1) previousButton->setOpacity(kDimmed);
  const int level = Current_level;
  const float middle = engine::Stage::instance().view().windowSize().width / 2;
  const int rightParking = static_cast<int>(kRightParkingX) + iphone5_Pos;
  levelPanels[level + 1]->runAction(
      engine::moveTo(kSlideSeconds, {static_cast<float>(rightParking), kPanelY}));
  levelPanels[level]->runAction(engine::moveTo(kSlideSeconds, {middle, kPanelY}));
  return true;
}

void LevelScreen::tryPanels() {
  for (const LevelDef& level : allLevels()) {
    const int n = level.number;
    engine::Sprite* panel = levelPanels[n];
    if (!panel->boundingBox().contains(touchPoint) || panel->numberOfRunningActions() != 0) {
      continue;
    }
    playEffect(kPanelSound);
    Current_level = n;
    panel->runAction(engine::sequence(
        {engine::scaleTo(kPressSeconds, 0.0f, 1.0f), engine::scaleTo(kPressSeconds, 1.0f, 1.0f)}));
    setTouchOff();
    scheduleOnce([this](float) { select_play(); }, kPlayDelay, "select_play");
  }
}

void LevelScreen::onKeyReleased(engine::KeyCode key) {
  if (key != engine::KeyCode::Back) return;
  playEffect(kClickSound);
  goToScreen(ScreenName::Title);
}

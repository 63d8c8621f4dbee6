#include "LevelSelect.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "DrawnLevels.h"
#include "GameSounds.h"
#include "Globals.h"
#include "KeptRoadPanel.h"
#include "LevelDef.h"
#include "Navigation.h"
#include "engine/HostDialogs.h"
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
constexpr const char* kCornerPanel = "CornerPanel.png";
// What the grown-ups' gate shows lies behind it.
constexpr const char* kCornerGatePicture = "CornerPencil.png";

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

std::shared_ptr<engine::Scene> LevelSelect::createScene() {
  return sceneWith(create());
}

std::shared_ptr<LevelSelect> LevelSelect::create() {
  return createLayer<LevelSelect>();
}

bool LevelSelect::init() {
  if (!Layer::init()) return false;
  const engine::Size window = engine::Stage::instance().view().windowSize();
  background = addSprite("Mainscreenbackground.png", {window.width / 2, window.height / 2}, 1);
  levelPanels.push_back(nullptr);
  for (const LevelDef& level : allLevels()) {
    char name[32];
    std::snprintf(name, sizeof name, "Level%dpanel.png", level.number);
    levelPanels.push_back(addSprite(name, {kRightParkingX, kPanelY}, 1));
  }
  addKeptRoadPanels();
  levelPanels.push_back(addSprite(kCornerPanel, {kRightParkingX, kPanelY}, 1));
  // Back from the tried road: the corner's page. Anything else outside the pages would leave no
  // panel to show.
  if (currentLevel == kTriedRoadLevel) currentLevel = pageCount();
  if (currentLevel < 1 || currentLevel > pageCount()) {
    engine::log("Level %d does not exist; showing the nearest", currentLevel);
    currentLevel = std::clamp(currentLevel, 1, pageCount());
  }
  previousButton = addSprite("Previousbutton.png",
                             {edgeX(kPreviousX, -narrowScreenOffset), window.height / 2}, 1);
  nextButton =
      addSprite("Nextbutton.png", {edgeX(kNextX, narrowScreenOffset), window.height / 2}, 1);
  homeButton = addSprite("Home.png", {edgeX(kHomeX, -narrowScreenOffset), kHomeY}, kHomeScale);
  for (int n = 1; n < currentLevel; ++n)
    levelPanels[n]->setPosition(kLeftParkingX * fitX(), kPanelY);
  if (currentLevel == 1) previousButton->setOpacity(kDimmed);
  if (currentLevel == pageCount()) nextButton->setOpacity(kDimmed);
  slideInCurrentPanel();
  registerScreenListeners(*this);
  if (isNarrowScreen) {
    setScaleX(kNarrowSqueeze);
    background->setScaleX(kNarrowBackgroundWidth);
  }
  return true;
}

engine::Sprite* LevelSelect::addSprite(const std::string& file, engine::Vec2 position,
                                       float scale) {
  auto sprite = engine::Sprite::create(file);
  sprite->setPosition(position);
  sprite->setScale(scale * fitX(), scale * fitY());
  addChild(sprite, 0);
  return sprite.get();
}

void LevelSelect::addKeptRoadPanels() {
  const DrawnLevels& drawn = DrawnLevels::shared();
  for (std::size_t k = 0; k < drawn.keptCount(); ++k) {
    auto panel = createKeptRoadPanel(drawn.keptLevel(k));
    panel->setPosition(kRightParkingX, kPanelY);
    panel->setScale(fitX(), fitY());
    levelPanels.push_back(panel.get());
    addChild(std::move(panel), 0);
  }
}

void LevelSelect::slideInCurrentPanel() {
  engine::Sprite* panel = levelPanels[currentLevel];
  const float middle = engine::Stage::instance().view().windowSize().width / 2;
  panel->runAction(
      engine::easeBackInOut(engine::moveTo(kSlideSeconds, {middle, panel->position().y})));
}

void LevelSelect::playChosenLevel() {
  goToScreen(ScreenName::Board);
}

void LevelSelect::openCornerGate() {
  engine::showGrownUpsGate(kCornerGatePicture, [] { goToScreen(ScreenName::Corner); });
}

void LevelSelect::goToTitle() {
  goToScreen(ScreenName::Title);
}

bool LevelSelect::onTouchBegan(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
  if (homeButton->boundingBox().contains(touchPoint)) {
    playEffect(kClickSound);
    homeButton->runAction(press(0.8f, kHomeScale));
    scheduleOnce([this](float) { goToTitle(); }, kHomeDelay, "goToTitle");
    setTouchOff();
  }
  if (!tryNext() && !tryPrevious()) tryPanels();
  return true;
}

bool LevelSelect::arrowsIdle() const {
  return nextButton->numberOfRunningActions() == 0 && previousButton->numberOfRunningActions() == 0;
}

bool LevelSelect::tryNext() {
  if (!nextButton->boundingBox().contains(touchPoint) || nextButton->opacity() != kEnabled ||
      !arrowsIdle()) {
    return false;
  }
  playEffect(kClickSound);
  nextButton->runAction(press(0.8f, 1.0f));
  previousButton->setOpacity(kEnabled);
  ++currentLevel;
  if (currentLevel == pageCount()) nextButton->setOpacity(kDimmed);
  const int level = currentLevel;
  const float middle = engine::Stage::instance().view().windowSize().width / 2;
  levelPanels[level - 1]->runAction(engine::moveTo(kSlideSeconds, {kLeftParkingX, kPanelY}));
  levelPanels[level]->runAction(engine::moveTo(kSlideSeconds, {middle, kPanelY}));
  return true;
}

bool LevelSelect::tryPrevious() {
  if (!previousButton->boundingBox().contains(touchPoint) ||
      previousButton->opacity() != kEnabled || !arrowsIdle()) {
    return false;
  }
  playEffect(kClickSound);
  previousButton->runAction(press(0.8f, 1.0f));
  --currentLevel;
  nextButton->setOpacity(kEnabled);
  if (currentLevel == 1) previousButton->setOpacity(kDimmed);
  const int level = currentLevel;
  const float middle = engine::Stage::instance().view().windowSize().width / 2;
  const int rightParking = static_cast<int>(kRightParkingX) + narrowScreenOffset;
  levelPanels[level + 1]->runAction(
      engine::moveTo(kSlideSeconds, {static_cast<float>(rightParking), kPanelY}));
  levelPanels[level]->runAction(engine::moveTo(kSlideSeconds, {middle, kPanelY}));
  return true;
}

void LevelSelect::tryPanels() {
  for (int n = 1; n <= pageCount(); ++n) {
    engine::Sprite* panel = levelPanels[n];
    if (!panel->boundingBox().contains(touchPoint) || panel->numberOfRunningActions() != 0) {
      continue;
    }
    if (n == pageCount()) {
      playEffect(kClickSound);
      openCornerGate();
      return;
    }
    playEffect(kPanelSound);
    currentLevel = n;
    panel->runAction(engine::sequence(
        {engine::scaleTo(kPressSeconds, 0.0f, 1.0f), engine::scaleTo(kPressSeconds, 1.0f, 1.0f)}));
    setTouchOff();
    scheduleOnce([this](float) { playChosenLevel(); }, kPlayDelay, "playChosenLevel");
  }
}

void LevelSelect::onKeyReleased(engine::KeyCode key) {
  if (key != engine::KeyCode::Back) return;
  playEffect(kClickSound);
  goToScreen(ScreenName::Title);
}

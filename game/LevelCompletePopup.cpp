#include "LevelCompletePopup.h"

#include <cstdio>
#include <string>

#include "DrawnLevels.h"
#include "GameSounds.h"
#include "Globals.h"
#include "LevelTables.h"
#include "Navigation.h"
#include "engine/Particles.h"
#include "engine/Stage.h"

namespace {

constexpr engine::Vec2 kPanelPosition{511.0f, 427.43f};
constexpr engine::Vec2 kRestartPosition{333.79f, 265.2f};
constexpr engine::Vec2 kNextPosition{687.71f, 268.19f};
constexpr engine::Vec2 kLevelPosition{511.0f, 265.2f};
// Without Next the other two buttons move right to centre the pair.
constexpr float kLastLevelShift = 90.0f;
constexpr int kLastLevel = kLevelCount;
constexpr std::array<engine::Vec2, 4> kStarPositions{
    {{0, 0}, {315.82f, 464.37f}, {511.0f, 523.27f}, {709.68f, 463.37f}}};
constexpr float kNarrowBackgroundWidth = 1.35f;
constexpr float kPressSeconds = 0.2f;
constexpr float kActionDelay = 0.5f;

std::string indexed(const char* format, int index) {
  char name[64];
  std::snprintf(name, sizeof name, format, index);
  return name;
}

engine::ActionPtr starPop() {
  return engine::sequence({engine::scaleTo(0.2f, 1.1f), engine::scaleTo(0.1f, 1.0f)});
}

}  // namespace

std::shared_ptr<LevelCompletePopup> LevelCompletePopup::create() {
  return createLayer<LevelCompletePopup>();
}

std::shared_ptr<engine::Scene> LevelCompletePopup::createScene() {
  return sceneWith(create());
}

bool LevelCompletePopup::init() {
  if (!Layer::init()) return false;
  const engine::Size window = engine::Stage::instance().view().windowSize();
  const engine::Vec2 centre{window.width / 2, window.height / 2};
  background = addSprite("Popupbackground.png", centre, 0);
  panel = addSprite("Popuppanel.png", kPanelPosition, 0);
  restartButton = addSprite("Restartbutton.png", kRestartPosition, 0);
  nextButton = addSprite("NextbuttonP.png", kNextPosition, 0);
  levelButton = addSprite("Pop_level.png", kLevelPosition, 0);
  for (int i = 1; i <= 3; ++i)
    starShadows[i] = addSprite(indexed("star_shadow_%d.png", i), centre, 0);
  for (int i = 1; i <= 3; ++i) starShadows[i]->setPosition(kStarPositions[i]);
  for (int i = 1; i <= 3; ++i) {
    stars[i] = addSprite(indexed("Star_%d.png", i), centre, 1);
    stars[i]->setScale(0);
  }
  for (int i = 1; i <= 3; ++i) stars[i]->setPosition(kStarPositions[i]);
  if (currentLevel == kLastLevel) {
    nextButton->setScale(0);
    restartButton->setPositionX(restartButton->position().x + kLastLevelShift);
    levelButton->setPositionX(levelButton->position().x + kLastLevelShift);
  }
  popStars();
  engine::Stage::instance().audio().playEffect("successstar.mp3");
  sparkleStars();
  registerScreenListeners(*this);
  if (isNarrowScreen) background->setScaleX(kNarrowBackgroundWidth);
  return true;
}

engine::Sprite* LevelCompletePopup::addSprite(const std::string& file, engine::Vec2 position,
                                              int z) {
  auto sprite = engine::Sprite::create(file);
  sprite->setPosition(position);
  sprite->setScale(fitX(), fitY());
  addChild(sprite, z);
  return sprite.get();
}

void LevelCompletePopup::popStars() {
  // Stars 2 and 3 wait 0 s first, so every earned star pops at the same moment.
  if (earnedStars < 1 || earnedStars > 3) return;
  stars[1]->runAction(starPop());
  for (int i = 2; i <= earnedStars; ++i) {
    stars[i]->runAction(engine::sequence({engine::wait(0), starPop()}));
  }
}

void LevelCompletePopup::sparkleStars() {
  engine::Stage::instance().audio().playEffect("star.mp3");
  for (int k = 1; k <= earnedStars && k <= 3; ++k) {
    auto sparkle = engine::ParticleEmitter::create("Level1_Particle.plist");
    sparkle->setPosition(stars[k]->position());
    addChild(sparkle, 0);
  }
}

bool LevelCompletePopup::isTapped(const engine::Sprite* button) const {
  // A button shrunk to nothing is not offered, even under a finger exactly on its centre.
  const engine::Rect box = button->boundingBox();
  return box.size.width > 0 && box.size.height > 0 && box.contains(touchPoint);
}

void LevelCompletePopup::press(engine::Sprite* button, void (LevelCompletePopup::*action)(),
                               const char* key) {
  engine::Stage::instance().audio().playEffect(kClickSound);
  button->runAction(engine::sequence(
      {engine::scaleTo(kPressSeconds, 0.8f), engine::scaleTo(kPressSeconds, 1.0f)}));
  scheduleOnce([this, action](float) { (this->*action)(); }, kActionDelay, key);
}

bool LevelCompletePopup::onTouchBegan(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
  if (isTapped(restartButton)) {
    press(restartButton, &LevelCompletePopup::restartLevel, "restartLevel");
  } else if (isTapped(levelButton)) {
    press(levelButton, &LevelCompletePopup::goToLevelSelect, "goToLevelSelect");
  } else if (isTapped(nextButton)) {
    press(nextButton, &LevelCompletePopup::playNextLevel, "playNextLevel");
  }
  return true;
}

void LevelCompletePopup::onKeyReleased(engine::KeyCode) {}

void LevelCompletePopup::restartLevel() {
  goToScreen(ScreenName::Board);
}

void LevelCompletePopup::playNextLevel() {
  // After the last kept road the level select shows it again.
  if (!DrawnLevels::shared().levelToPlay(currentLevel + 1)) {
    goToScreen(ScreenName::LevelSelect);
    return;
  }
  ++currentLevel;
  goToScreen(ScreenName::Board);
}

void LevelCompletePopup::goToLevelSelect() {
  goToScreen(ScreenName::LevelSelect);
}

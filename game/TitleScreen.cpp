#include "TitleScreen.h"

#include "GameSounds.h"
#include "Globals.h"
#include "HostBridge.h"
#include "Navigation.h"
#include "engine/Log.h"
#include "engine/Stage.h"

namespace {

// Pictures and sounds of the title screen.
constexpr const char* kBackgroundPicture = "Mainscreenbackground.png";
constexpr const char* kTitlePicture = "Title.png";
constexpr const char* kPlayBackdropPicture = "PlayBg.png";
constexpr const char* kPlayPicture = "Play.png";
constexpr const char* kSoundOnPicture = "m_sound_on.png";
constexpr const char* kSoundOffPicture = "m_sound_off.png";
constexpr const char* kMusicOnPicture = "M_Music_on.png";
constexpr const char* kMusicOffPicture = "M_Music_off.png";
constexpr const char* kTitleSound = "title.mp3";
constexpr const char* kBackSound = "tap.mp3";

// Layout in design units.
constexpr engine::Vec2 kTitleHome{498.02f, 550.23f};
constexpr engine::Vec2 kTitleSwayRight{508.02f, 550.23f};
constexpr engine::Vec2 kTitleSwayLeft{488.02f, 550.23f};
constexpr engine::Vec2 kPlayBackdropPosition{509.01f, 270.19f};
constexpr engine::Vec2 kPlayButtonPosition{95.68f, 75.01f};
constexpr engine::Vec2 kSoundButtonPosition{329.3f, 170.35f};
constexpr engine::Vec2 kMusicButtonPosition{678.23f, 170.35f};

constexpr float kTitleRearmDelay = 2.1f;
constexpr float kPlayDelay = 0.5f;

engine::Audio& audio() {
  return engine::Stage::instance().audio();
}

std::shared_ptr<engine::Sprite> addSprite(engine::Node& parent, const char* picture,
                                          engine::Vec2 position) {
  auto sprite = engine::Sprite::create(picture);
  sprite->setPosition(position);
  sprite->setScale(fitX(), fitY());
  parent.addChild(sprite, 0);
  return sprite;
}

engine::ActionPtr pressAnimation() {
  return engine::sequence({engine::scaleTo(0.2f, 0.8f), engine::scaleTo(0.2f, 1.0f)});
}

engine::ActionPtr swayCycle() {
  return engine::repeatForever(engine::sequence(
      {engine::moveTo(1.0f, kTitleSwayRight), engine::moveTo(1.0f, kTitleSwayLeft)}));
}

}  // namespace

std::shared_ptr<engine::Scene> TitleScreen::createScene() {
  return sceneWith(create());
}

std::shared_ptr<TitleScreen> TitleScreen::create() {
  return createLayer<TitleScreen>();
}

bool TitleScreen::init() {
  if (!Layer::init()) return false;
  currentLevel = 1;
  audio().playEffect(kTitleSound);
  addSprites();
  startIdleAnimations();
  applySwitches();
  titleSprite->setOpacity(254);
  scheduleOnce([this](float) { rearmTitle(); }, kTitleRearmDelay, "rearmTitle");
  registerScreenListeners(*this);
  if (isNarrowScreen) {
    setScaleX(0.75f);
    background->setScaleX(1.35f);
  }
  return true;
}

void TitleScreen::addSprites() {
  const engine::Size window = engine::Stage::instance().view().windowSize();
  background = addSprite(*this, kBackgroundPicture, {window.width / 2, window.height / 2}).get();
  titleSprite = addSprite(*this, kTitlePicture, kTitleHome).get();
  titleSprite->setScale(0.0f);
  playBackdrop = addSprite(*this, kPlayBackdropPicture, kPlayBackdropPosition).get();
  playButton = addSprite(*playBackdrop, kPlayPicture, kPlayButtonPosition).get();
  playButton->setAnchorPoint({0.0f, 0.0f});
  soundButton = addSprite(*this, kSoundOnPicture, kSoundButtonPosition).get();
  musicButton = addSprite(*this, kMusicOnPicture, kMusicButtonPosition).get();
}

void TitleScreen::startIdleAnimations() {
  titleSprite->runAction(engine::sequence({engine::wait(0.2f), engine::scaleTo(0.2f, 1.0f)}));
  titleSprite->runAction(swayCycle());
  playBackdrop->runAction(engine::repeatForever(engine::sequence(
      {engine::scaleTo(1.0f, 0.7f),
       engine::group({engine::jumpBy(1.2f, {0.0f, 0.0f}, 30.0f, 2), engine::scaleTo(1.2f, 1.0f)}),
       engine::wait(3.0f)})));
  const float pause = static_cast<float>(engine::Stage::instance().random().nextU32() % 3 + 1);
  playButton->runAction(engine::repeatForever(
      engine::sequence({engine::scaleTo(0.2f, 1.0f, 1.1f), engine::scaleTo(0.2f, 1.0f, 1.0f),
                        engine::wait(pause)})));
}

void TitleScreen::applySwitches() {
  soundButton->setPicture(effectsMuted ? kSoundOffPicture : kSoundOnPicture);
  applyEffectsSwitch();
  musicButton->setPicture(musicMuted ? kMusicOffPicture : kMusicOnPicture);
  applyMusicSwitch();
}

void TitleScreen::rearmTitle() {
  // The title keeps a single sway cycle: when re-armed it only ever runs the sway (the
  // entrance and the tap pulse are long over), so replacing it keeps the swing at 10 points.
  titleSprite->stopAllActions();
  titleSprite->runAction(swayCycle());
  titleSprite->setOpacity(255);
}

void TitleScreen::goToLevelSelect() {
  goToScreen(ScreenName::LevelSelect);
}

void TitleScreen::showMoreApps() {
  HostBridge::showMoreApps();
}

bool TitleScreen::onTouchBegan(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
  if (titleSprite->boundingBox().contains(touchPoint) && titleSprite->opacity() == 255) {
    tapTitle();
  }
  if (soundButton->boundingBox().contains(touchPoint) &&
      soundButton->numberOfRunningActions() == 0) {
    tapSound();
  } else if (musicButton->boundingBox().contains(touchPoint) &&
             musicButton->numberOfRunningActions() == 0) {
    tapMusic();
  } else if (playBackdrop->boundingBox().contains(touchPoint)) {
    tapPlay();
  }
  return true;
}

void TitleScreen::tapTitle() {
  audio().playEffect(kTitleSound);
  titleSprite->stopAllActions();
  titleSprite->setScale(1.0f);
  titleSprite->setPosition(kTitleHome);
  titleSprite->setOpacity(254);
  titleSprite->runAction(
      engine::sequence({engine::scaleTo(0.5f, 0.5f), engine::scaleTo(0.5f, 1.0f)}));
  scheduleOnce([this](float) { rearmTitle(); }, kTitleRearmDelay, "rearmTitle");
}

void TitleScreen::tapSound() {
  soundButton->runAction(pressAnimation());
  flipEffectsSwitch();
  soundButton->setPicture(effectsMuted ? kSoundOffPicture : kSoundOnPicture);
  // After the volume change, so the click of a muting tap is not heard.
  audio().playEffect(kClickSound);
}

void TitleScreen::tapMusic() {
  audio().playEffect(kClickSound);
  musicButton->runAction(pressAnimation());
  flipMusicSwitch();
  musicButton->setPicture(musicMuted ? kMusicOffPicture : kMusicOnPicture);
}

void TitleScreen::tapPlay() {
  audio().playEffect(kClickSound);
  playBackdrop->runAction(pressAnimation());
  scheduleOnce([this](float) { goToLevelSelect(); }, kPlayDelay, "goToLevelSelect");
}

void TitleScreen::onKeyReleased(engine::KeyCode key) {
  if (key != engine::KeyCode::Back) return;
  audio().playEffect(kBackSound);
  HostBridge::showExitDialog();
}

#include "SettingsPanel.h"

#include <array>

#include "GameSounds.h"
#include "Globals.h"
#include "HostBridge.h"
#include "Navigation.h"
#include "ScreenLayer.h"
#include "engine/Log.h"
#include "engine/RenderPicture.h"
#include "engine/Stage.h"

namespace {

constexpr const char* kSettingPicture = "Setting.png";
constexpr const char* kLevelPicture = "Level.png";
constexpr const char* kVolumeOnPicture = "Volume_on.png";
constexpr const char* kVolumeOffPicture = "Volume_off.png";
constexpr const char* kMusicOnPicture = "Music_on.png";
constexpr const char* kMusicOffPicture = "Music_off.png";
constexpr const char* kSharePicture = "Share.png";
constexpr const char* kSharedPictureFile = "Image_Save.png";

constexpr int kSettingsTag = 1001;
constexpr int kLevelTag = 1002;
constexpr int kVolumeTag = 1003;
constexpr int kShareTag = 1004;
constexpr int kMusicTag = 1005;

// Each unfolding button waits, then travels four hops of `hop` (times fitX) to the right.
struct Hop {
  float wait;
  float hop;
};
constexpr Hop kShareHop{0.05f, 87.0f};
constexpr Hop kMusicHop{0.10f, 66.0f};
constexpr Hop kVolumeHop{0.15f, 44.0f};
constexpr Hop kLevelHop{0.20f, 22.0f};
constexpr float kHopSeconds = 0.2f;
constexpr float kHopHeight = 25.0f;

engine::Audio& audio() {
  return engine::Stage::instance().audio();
}

float meanFit() {
  return (fitX() + fitY()) / 2;
}

// Two hop pairs along the row: each pair rises once and dips once.
engine::ActionPtr hops(float distance) {
  const float height = kHopHeight * fitY();
  return engine::repeat(
      engine::sequence({engine::jumpBy(kHopSeconds, {distance, 0.0f}, height, 1),
                        engine::jumpBy(kHopSeconds, {distance, 0.0f}, -height, 1)}),
      2);
}

engine::ActionPtr unfoldAnimation(const Hop& hop) {
  return engine::sequence({engine::wait(hop.wait), engine::show(), hops(hop.hop * fitX())});
}

// Where a button unfolded with `hop` comes to rest: four hops right of `setting`.
engine::Vec2 restingPlace(engine::Vec2 setting, const Hop& hop) {
  return {setting.x + 4 * hop.hop * fitX(), setting.y};
}

engine::ActionPtr foldAnimation(const Hop& hop) {
  return engine::sequence({engine::wait(hop.wait), hops(-hop.hop * fitX()), engine::hide()});
}

void setPictures(engine::ImageButton& button, const char* picture) {
  button.setNormalPicture(picture);
  button.setSelectedPicture(picture);
}

}  // namespace

std::shared_ptr<SettingsPanel> SettingsPanel::create() {
  return createLayer<SettingsPanel>();
}

bool SettingsPanel::init() {
  if (!Layer::init()) return false;
  auto setting = makeButton(kSettingPicture, kSettingsTag);
  auto level = makeButton(kLevelPicture, kLevelTag);
  auto volume = makeButton(kVolumeOnPicture, kVolumeTag);
  auto music = makeButton(kMusicOnPicture, kMusicTag);
  auto shareItem = makeButton(kSharePicture, kShareTag);
  music->setVisible(false);
  settingsButton = setting.get();
  levelButton = level.get();
  volumeButton = volume.get();
  musicButton = music.get();
  shareButton = shareItem.get();
  // The Settings button comes last so that it draws on top and takes the taps where they overlap.
  auto menu = engine::Menu::create({level, volume, music, shareItem, setting});
  buttonMenu = menu.get();
  addChild(menu);
  applySoundPicture();
  applyEffectsSwitch();
  applyMusicPicture();
  applyMusicSwitch(kBoardMusicVolume);
  for (engine::ImageButton* button : {levelButton, volumeButton, shareButton, musicButton}) {
    button->setEnabled(false);
  }
  return true;
}

std::shared_ptr<engine::ImageButton> SettingsPanel::makeButton(const char* picture, int tag) {
  auto button = engine::ImageButton::create(
      picture, picture, [this](engine::ImageButton& sender) { onButtonTapped(sender); });
  button->setTag(tag);
  button->setPosition(settingsButtonPosition());
  button->setScale(0.8f * fitX(), 0.8f * fitY());
  return button;
}

// An offset from the window centre, where the menu stands: the top-left corner of the landscape
// space every window lays out in.
engine::Vec2 SettingsPanel::settingsButtonPosition() const {
  return {-465 * fitX() - narrowScreenOffset, 335 * fitY()};
}

void SettingsPanel::applySoundPicture() {
  setPictures(*volumeButton, effectsMuted ? kVolumeOffPicture : kVolumeOnPicture);
}

void SettingsPanel::applyMusicPicture() {
  setPictures(*musicButton, musicMuted ? kMusicOffPicture : kMusicOnPicture);
}

void SettingsPanel::onButtonTapped(engine::ImageButton& sender) {
  // While the row hops (and for 0.4 s after a Volume tap) every button is blocked.
  if (volumeButton->numberOfRunningActions() > 0) return;
  audio().playEffect(kClickSound);
  switch (sender.tag()) {
    case kSettingsTag:
      toggleFold();
      break;
    case kLevelTag:
      goToLevelSelect();
      break;
    case kVolumeTag:
      press(*volumeButton);
      switchSound();
      break;
    case kShareTag:
      press(*shareButton);
      share();
      break;
    case kMusicTag:
      press(*musicButton);
      switchMusic();
      break;
    default:
      break;
  }
}

void SettingsPanel::press(engine::ImageButton& button) {
  const float m = meanFit();
  button.runAction(engine::sequence({engine::scaleTo(0.2f, m), engine::scaleTo(0.2f, 0.8f * m)}));
}

void SettingsPanel::toggleFold() {
  if (shareButton->numberOfRunningActions() > 0) return;
  const float m = meanFit();
  settingsButton->runAction(
      engine::sequence({engine::scaleTo(0.2f, 0.6f * m), engine::scaleTo(0.2f, 0.8f * m)}));
  if (unfolded) {
    fold();
  } else {
    unfold();
  }
}

void SettingsPanel::unfold() {
  shareButton->runAction(unfoldAnimation(kShareHop));
  musicButton->runAction(unfoldAnimation(kMusicHop));
  volumeButton->runAction(unfoldAnimation(kVolumeHop));
  levelButton->runAction(unfoldAnimation(kLevelHop));
  for (engine::ImageButton* button : {levelButton, volumeButton, shareButton, musicButton}) {
    button->setEnabled(true);
  }
  unfolded = true;
}

void SettingsPanel::fold() {
  for (engine::ImageButton* button : {levelButton, volumeButton, shareButton, musicButton}) {
    button->setEnabled(false);
  }
  shareButton->runAction(foldAnimation(kShareHop));
  musicButton->runAction(foldAnimation(kMusicHop));
  volumeButton->runAction(foldAnimation(kVolumeHop));
  // Every tap waits for the Volume button, so only the Level button can still be hopping; it
  // folds from where it would have landed, or each early fold would leave the row shorter.
  levelButton->stopAllActions();
  levelButton->setScale(0.8f * meanFit());
  levelButton->setPosition(restingPlace(settingsButton->position(), kLevelHop));
  levelButton->runAction(foldAnimation(kLevelHop));
  unfolded = false;
}

void SettingsPanel::goToLevelSelect() {
  audio().stopAllEffects();
  audio().playEffect(kClickSound);
  levelButton->stopAllActions();
  levelButton->setScale(0.8f * meanFit());
  press(*levelButton);
  goToScreen(ScreenName::LevelSelect);
}

void SettingsPanel::switchSound() {
  flipEffectsSwitch();
  applySoundPicture();
}

void SettingsPanel::switchMusic() {
  flipMusicSwitch();
  applyMusicPicture();
}

// Draws the board without the panel's buttons into a picture, saves it and, once it is on disk,
// asks the host to offer it for sharing.
void SettingsPanel::share() {
  engine::Node* board = parent();
  const engine::Size window = engine::Stage::instance().view().windowSize();
  auto picture = engine::RenderPicture::create(static_cast<int>(window.width),
                                               static_cast<int>(window.height));
  if (!board || !picture) {
    engine::log("Share: no picture could be made of the board");
    return;
  }
  picture->begin();
  buttonMenu->setVisible(false);
  picture->drawNode(*board);
  buttonMenu->setVisible(true);
  picture->end();
  engine::log("Path is => %s", engine::Stage::instance().files().writablePath().c_str());
  picture->saveToFile(kSharedPictureFile, [](const std::string& path, bool ok) {
    // A failed save must not offer a stale or missing picture as if it were new.
    if (ok) {
      HostBridge::offerShare();
    } else {
      engine::log("Share: could not save %s", path.c_str());
    }
  });
}

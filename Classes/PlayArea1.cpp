#include "PlayArea1.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "Globals.h"
#include "LevelScreen.h"
#include "LevelTables.h"
#include "Pop_menu.h"
#include "Screen.h"
#include "Setting_panel.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Stage.h"

namespace {

constexpr const char* kFootprintPicture = "footstepswhite22.png";
constexpr const char* kFootEffect = "foot_particle.plist";
constexpr const char* kGoalEffect = "Tool_complite_heart.plist";
constexpr const char* kFootStepSound = "FootStep.mp3";
constexpr const char* kGoalSound = "medalFlyToLock.mp3";
constexpr const char* kClickSound = "click.mp3";

// Footprints off the board wait far outside the design space instead of being removed.
constexpr engine::Vec2 kGuideParking{280215488.0f, 735.92f};
constexpr engine::Vec2 kTrailParking{654654.0f, 564564.0f};
constexpr engine::Vec2 kRewindParking{5564564.0f, 654564.0f};

constexpr engine::Vec2 kRoadPosition{512.0f, 436.91f};
constexpr float kFootprintScale = 1.2f;
constexpr float kBoardDrop = 9.0f;
constexpr float kNarrowSqueeze = 0.75f;
constexpr float kNarrowBackgroundWidth = 1.35f;
constexpr float kMarkerPulse = 1.2f;
constexpr float kMarkerPulseSeconds = 0.2f;

constexpr float kTickSeconds = 0.1f;
constexpr int kLastThreeStarTick = 300;
constexpr int kLastTwoStarTick = 500;
constexpr float kCompleteDelay = 0.8f;
constexpr float kPopupDelay = 3.0f;
constexpr float kPopupY = 9.0f;

// A move is followed along its way in steps of a quarter of a footprint's box, so a fast
// finger meets every box a slow one would.
constexpr float kSamplesPerBox = 4.0f;
constexpr std::size_t kTrackSamples = 64;
constexpr int kMostMissingPoints = 2;
constexpr float kRoadHalfWidth = kRoadWidth / 2;

constexpr float kIdleHintSeconds = 3.0f;
constexpr float kFruitlessHintSeconds = 1.0f;
constexpr float kPulseSeconds = 0.45f;
constexpr float kPulseScale = 1.3f;
constexpr engine::Color3 kPulseOnWhite{185, 185, 185};
constexpr engine::Color3 kPulseOnDark{120, 120, 120};
constexpr int kPulseZ = 11;

// The first footprint stands under the Start gate's arch: drawn over the gate, not under it.
constexpr int kFirstFootprintZ = 6;
constexpr int kEffectZ = 1;
constexpr int kGoalEffectZ = 5;
constexpr int kPopupZ = 50;
constexpr int kSettingsPanelZ = 10;

const char* backgroundOfLevel(int level) {
  if (level <= 2) return "Level12background.png";
  if (level <= 5) return "Level345background.png";
  if (level <= 8) return "Level678background.png";
  return "Level910background.png";
}

bool hasDarkFootprints(int level) {
  return level == 3 || level == 4 || level == 5 || level == 9 || level == 10;
}

std::string levelPicture(const char* format, int level) {
  char name[64];
  std::snprintf(name, sizeof name, format, level);
  return name;
}

}  // namespace

std::shared_ptr<engine::Scene> PlayArea1::createScene() {
  auto layer = create();
  // Never leave the child on an empty scene: without a board, offer the levels.
  if (!layer) return LevelScreen::createScene();
  return sceneWith(std::move(layer));
}

std::shared_ptr<PlayArea1> PlayArea1::create() {
  return createLayer<PlayArea1>();
}

bool PlayArea1::init() {
  if (!Layer::init()) return false;
  if (Current_level < 1 || Current_level > kLevelCount) {
    engine::log("No board for level %d", Current_level);
    return false;
  }
  const int level = Current_level;
  const engine::Size window = engine::Stage::instance().windowSize();
  const engine::Vec2 centre{window.width / 2, window.height / 2};
  auto panel = Setting_panel::create();
  settingsPanel = panel.get();
  if (panel) addChild(panel, kSettingsPanelZ);
  fillLevelTables();
  addPicture(background, backgroundOfLevel(level), centre, 0);
  addPicture(road, levelPicture("Level%droad.png", level), kRoadPosition, 1);
  if (isIphone5) addPicture(roadBorder, levelPicture("road%dborder.png", level), centre, 1);
  startMarker = addMarker("Start.png", startPositions.at(level - 1), startRotations.at(level - 1));
  finishMarker =
      addMarker("Finish.png", finishPositions.at(level - 1), finishRotations.at(level - 1));
  addPicture(objects, levelPicture("Level%dobjects.png", level), centre, 1);
  createFootprints();
  registerScreenListeners(*this);
  // A hand resting on the board must not keep the tracing finger out.
  touchListener->setEveryFinger(true);
  touchListener->onCancelled = [this](const engine::Touch& t) { onTouchCancelled(t); };
  trailSteps[1]->setPosition(guideSteps[1]->position());
  trailSteps[1]->setVisible(true);
  trailSteps[1]->setOpacity(0);
  currentStep = 2;
  setPositionY(-kBoardDrop);
  background->setPositionY(background->position().y + kBoardDrop);
  if (isIphone5) {
    roadBorder->setPositionY(roadBorder->position().y + kBoardDrop);
    setScaleX(kNarrowSqueeze);
    background->setScaleX(kNarrowBackgroundWidth);
  }
  schedule([this](float) { ratingTick(); }, kTickSeconds, "tick");
  schedule([this](float dt) { hintTick(dt); }, 0, "hint");
  return true;
}

void PlayArea1::fillLevelTables() {
  stepCounts.assign(kStepCounts.begin(), kStepCounts.end());
  for (const LevelPoint& p : kStartPositions) startPositions.push_back({p.x, p.y});
  startRotations.assign(kStartRotations.begin(), kStartRotations.end());
  for (const LevelPoint& p : kFinishPositions) finishPositions.push_back({p.x, p.y});
  finishRotations.assign(kFinishRotations.begin(), kFinishRotations.end());
}

void PlayArea1::addPicture(engine::Sprite*& member, const std::string& file, engine::Vec2 position,
                           int z) {
  auto sprite = engine::Sprite::create(file);
  sprite->setPosition(position);
  sprite->setScale(fitX(), fitY());
  member = sprite.get();
  addChild(sprite, z);
}

engine::Sprite* PlayArea1::addMarker(const std::string& file, engine::Vec2 position, int rotation) {
  engine::Sprite* marker = nullptr;
  addPicture(marker, file, position, 5);
  marker->setAnchorPoint({0.5f, 1.0f});
  marker->setRotation(static_cast<float>(rotation));
  marker->runAction(engine::repeatForever(
      engine::sequence({engine::scaleTo(kMarkerPulseSeconds, 1.0f, kMarkerPulse),
                        engine::scaleTo(kMarkerPulseSeconds, 1.0f, 1.0f)})));
  return marker;
}

void PlayArea1::createFootprints() {
  for (int i = 1; i <= kStepSlots; ++i) {
    addPicture(guideSteps[i], kFootprintPicture, kGuideParking, i == 1 ? kFirstFootprintZ : 1);
    guideSteps[i]->setVisible(false);
  }
  object_setPOS();
  guideSteps[1]->setVisible(true);
  for (int j = 1; j <= kStepSlots; ++j)
    addPicture(trailSteps[j], kFootprintPicture, kTrailParking, 10);
  if (hasDarkFootprints(Current_level)) {
    for (int k = 1; k <= kStepSlots; ++k) {
      trailSteps[k]->setColor({0, 0, 0});
      guideSteps[k]->setColor({0, 0, 0});
    }
  }
  for (int k = 1; k <= kStepSlots; ++k) {
    trailSteps[k]->setScale(kFootprintScale);
    guideSteps[k]->setScale(kFootprintScale);
  }
  addPicture(newestPulse, kFootprintPicture, kTrailParking, kPulseZ);
  newestPulse->setVisible(false);
  const engine::Rect box = guideSteps[1]->boundingBox();
  sampleStep_ = std::max(1.0f, std::min(box.size.width, box.size.height) / kSamplesPerBox);
}

void PlayArea1::object_setPOS() {
  for (const GuidePoint& point : guidePointsOfLevel(Current_level)) {
    // A table may only place the slots the board has.
    if (point.slot < 1 || point.slot > kStepSlots) continue;
    guideSteps[point.slot]->setPosition(point.x, point.y);
    guideSteps[point.slot]->setRotation(static_cast<float>(point.angle));
  }
}

void PlayArea1::setTouchOn() {
  touchListener->setEnabled(true);
}

void PlayArea1::setTouchOff() {
  touchListener->setEnabled(false);
}

bool PlayArea1::onTouchBegan(const engine::Touch& touch) {
  const engine::Vec2 point = layerPointOf(*this, touch);
  // Within a step of the newest footprint (the Start's on a fresh board) the trail can go on.
  const bool atTrailHead =
      trailSteps[currentStep - 1]->position().distance(point) < stepReachOfLevel(Current_level);
  if (!tracingFinger_.down(touch.id, point, atTrailHead)) return true;
  touchPoint = point;
  fingerDown_ = true;
  fingerMoved_ = false;
  fruitlessSeconds_ = 0;
  fingerTrack_.assign(1, touchPoint);
  if (levelComplete) return true;
  const int stepBefore = currentStep;
  const engine::Vec2 newestBefore = trailSteps[currentStep - 1]->position();
  clearWasteSteps(touchPoint);
  noteTrailChange(stepBefore, newestBefore);
  return true;
}

void PlayArea1::onTouchMoved(const engine::Touch& touch) {
  const engine::Vec2 to = layerPointOf(*this, touch);
  if (!tracingFinger_.moved(touch.id, to)) return;
  fingerMoved_ = true;
  for (engine::Vec2 point : engine::pointsAlong(touchPoint, to, sampleStep_)) traceAt(point);
}

void PlayArea1::onTouchEnded(const engine::Touch& touch) {
  const engine::Vec2 point = layerPointOf(*this, touch);
  if (!tracingFinger_.up(touch.id)) return;
  touchPoint = point;
  fingerDown_ = false;
}

void PlayArea1::onTouchCancelled(const engine::Touch& touch) {
  if (tracingFinger_.up(touch.id)) fingerDown_ = false;
}

void PlayArea1::traceAt(engine::Vec2 point) {
  touchPoint = point;
  if (levelComplete) return;
  const int stepBefore = currentStep;
  const engine::Vec2 newestBefore = trailSteps[currentStep - 1]->position();
  if (fingerTrack_.size() == kTrackSamples) fingerTrack_.erase(fingerTrack_.begin());
  fingerTrack_.push_back(point);
  clearWasteSteps(touchPoint);
  // Every trail slot is laid: there is no footprint left to put down.
  if (currentStep <= kStepSlots) {
    const int slot = nextGuideSlot();
    if (slot != 0) {
      layFootprint(slot);
    } else {
      catchUpWithFinger();
    }
  }
  noteTrailChange(stepBefore, newestBefore);
}

void PlayArea1::onKeyReleased(engine::KeyCode key) {
  if (key != engine::KeyCode::Back) return;
  auto& stage = engine::Stage::instance();
  stage.audio().playEffect(kClickSound);
  stage.replaceScene(LevelScreen::createScene());
}

void PlayArea1::clearWasteSteps(engine::Vec2 point) {
  for (int j = 2; j <= kStepSlots; ++j) {
    if (!trailSteps[j]->boundingBox().contains(point)) continue;
    for (int k = j; k < currentStep; ++k) trailSteps[k]->setPosition(kRewindParking);
    currentStep = j;
  }
}

bool PlayArea1::isAnyImageOnPointAlready(engine::Vec2 point) const {
  for (int j = 1; j <= kStepSlots; ++j) {
    if (trailSteps[j]->position().distance(point) < kOccupancyRadius) return false;
  }
  return true;
}

int PlayArea1::nextGuideSlot() const {
  const float reach = stepReachOfLevel(Current_level);
  const engine::Vec2 newest = trailSteps[currentStep - 1]->position();
  for (int i = 1; i <= kStepSlots; ++i) {
    const engine::Vec2 guide = guideSteps[i]->position();
    if (guideSteps[i]->boundingBox().contains(touchPoint) && isAnyImageOnPointAlready(guide) &&
        newest.distance(guide) < reach) {
      return i;
    }
  }
  return 0;
}

// A fast finger's move events can cut a bend so that no event falls in the corner's boxes, and
// the free point under the finger is then out of reach. One step catches up per sample: the
// first point of the shortest road way (free points a step apart, at most two missing) from
// the newest footprint to it, every point of which the finger came near; else, when the
// newest footprint is a side step the finger brushed, that footprint is taken back.
void PlayArea1::catchUpWithFinger() {
  const std::vector<int> targets = freeGuidesUnderFinger();
  if (targets.empty()) return;
  const int next = firstStepTowardsFinger(targets);
  if (next != 0) {
    layFootprint(next);
    return;
  }
  takeBackSideStep(targets);
}

int PlayArea1::firstStepTowardsFinger(const std::vector<int>& targets) const {
  const float reach = stepReachOfLevel(Current_level);
  // Breadth first from the newest footprint; `first` holds the first step of each way found.
  std::array<int, kStepSlots + 1> first{};
  std::vector<int> frontier;
  const engine::Vec2 newest = trailSteps[currentStep - 1]->position();
  for (int i = 1; i <= kStepSlots; ++i) {
    if (newest.distance(guideSteps[i]->position()) < reach && isOnTheWay(i)) {
      first[i] = i;
      frontier.push_back(i);
    }
  }
  for (int steps = 1; steps <= kMostMissingPoints; ++steps) {
    std::vector<int> next;
    for (int from : frontier) {
      for (int target : targets) {
        if (guideSteps[from]->position().distance(guideSteps[target]->position()) < reach)
          return first[from];
      }
      if (steps == kMostMissingPoints) continue;
      for (int i = 1; i <= kStepSlots; ++i) {
        if (first[i] == 0 &&
            guideSteps[from]->position().distance(guideSteps[i]->position()) < reach &&
            isOnTheWay(i)) {
          first[i] = first[from];
          next.push_back(i);
        }
      }
    }
    frontier = std::move(next);
  }
  return 0;
}

bool PlayArea1::isOnTheWay(int slot) const {
  if (!isAnyImageOnPointAlready(guideSteps[slot]->position())) return false;
  const engine::Rect box = guideSteps[slot]->boundingBox();
  const engine::Rect near{
      {box.minX() - kRoadHalfWidth, box.minY() - kRoadHalfWidth},
      {box.size.width + 2 * kRoadHalfWidth, box.size.height + 2 * kRoadHalfWidth}};
  for (engine::Vec2 point : fingerTrack_) {
    if (near.contains(point)) return true;
  }
  return false;
}

void PlayArea1::takeBackSideStep(const std::vector<int>& targets) {
  // The first footprint is never taken back.
  if (currentStep < 3) return;
  const float reach = stepReachOfLevel(Current_level);
  const engine::Vec2 before = trailSteps[currentStep - 2]->position();
  for (int ahead : targets) {
    if (before.distance(guideSteps[ahead]->position()) < reach) {
      trailSteps[currentStep - 1]->setPosition(kRewindParking);
      --currentStep;
      return;
    }
  }
}

std::vector<int> PlayArea1::freeGuidesUnderFinger() const {
  std::vector<int> slots;
  for (int i = 1; i <= kStepSlots; ++i) {
    if (guideSteps[i]->boundingBox().contains(touchPoint) &&
        isAnyImageOnPointAlready(guideSteps[i]->position())) {
      slots.push_back(i);
    }
  }
  return slots;
}

void PlayArea1::noteTrailChange(int stepBefore, engine::Vec2 newestBefore) {
  // Taking the newest footprint back and laying it again in one go leaves the trail as it was.
  const int newestSlot = levelComplete ? currentStep : currentStep - 1;
  if (currentStep == stepBefore && trailSteps[newestSlot]->position() == newestBefore) return;
  stillSeconds_ = 0;
  fruitlessSeconds_ = 0;
  stopPulse();
}

void PlayArea1::hintTick(float dt) {
  stillSeconds_ += dt;
  if (fingerDown_) fruitlessSeconds_ += dt;
  const bool stuck = stillSeconds_ >= kIdleHintSeconds ||
                     (fingerDown_ && fingerMoved_ && fruitlessSeconds_ >= kFruitlessHintSeconds);
  if (stuck && !newestPulse->isVisible()) startPulse();
}

void PlayArea1::startPulse() {
  // The first footprint is see-through; the guide footprint under it is the one on show.
  const engine::Sprite* newest = currentStep > 2 ? trailSteps[currentStep - 1] : guideSteps[1];
  const bool dark = hasDarkFootprints(Current_level);
  const engine::Color3 base = dark ? engine::Color3{0, 0, 0} : engine::Color3{};
  newestPulse->setPosition(newest->position());
  newestPulse->setRotation(newest->rotation());
  newestPulse->setScale(kFootprintScale);
  newestPulse->setColor(base);
  newestPulse->setVisible(true);
  const engine::Color3 shade = dark ? kPulseOnDark : kPulseOnWhite;
  newestPulse->runAction(engine::repeatForever(engine::sequence(
      {engine::group({engine::scaleTo(kPulseSeconds, kFootprintScale * kPulseScale),
                      engine::tintTo(kPulseSeconds, shade)}),
       engine::group({engine::scaleTo(kPulseSeconds, kFootprintScale),
                      engine::tintTo(kPulseSeconds, base)})})));
}

void PlayArea1::stopPulse() {
  newestPulse->stopAllActions();
  newestPulse->setVisible(false);
}

void PlayArea1::layFootprint(int slot) {
  engine::Sprite* guide = guideSteps[slot];
  trailSteps[currentStep]->setPosition(guide->position());
  trailSteps[currentStep]->setRotation(guide->rotation());
  if (slot == stepCounts.at(Current_level - 1)) {
    reachGoal();
    return;
  }
  engine::log("currentStep %d", currentStep);
  ++currentStep;
  // Laying the newest footprint again after taking it back makes no second effect.
  if (lastEffectStep == currentStep) return;
  lastEffectStep = currentStep;
  auto effect = engine::ParticleEmitter::create(kFootEffect);
  effect->setPosition(guide->position());
  addChild(effect, kEffectZ);
  if (currentStep % 2 == 0) engine::Stage::instance().audio().playEffect(kFootStepSound);
}

void PlayArea1::reachGoal() {
  auto& stage = engine::Stage::instance();
  scheduleOnce([this](float) { complite_level(); }, kCompleteDelay, "complite_level");
  stage.audio().playEffect(kGoalSound);
  unschedule("tick");
  unschedule("hint");
  stopPulse();
  scheduleOnce([this](float) { replace(); }, kPopupDelay, "replace");
  levelComplete = true;
  const engine::Size window = stage.windowSize();
  auto heart = engine::ParticleEmitter::create(kGoalEffect);
  heart->setPosition(window.width / 2, window.height);
  addChild(heart, kGoalEffectZ);
}

void PlayArea1::complite_level() {
  levelComplete = true;
}

void PlayArea1::replace() {
  auto popup = Pop_menu::create();
  if (!popup) return;
  popup->setPositionY(kPopupY);
  addChild(popup, kPopupZ);
}

void PlayArea1::ratingTick() {
  ++playTicks;
  if (playTicks >= 2 && playTicks <= kLastThreeStarTick) {
    is_star = 3;
  } else if (playTicks > kLastThreeStarTick && playTicks <= kLastTwoStarTick) {
    is_star = 2;
  } else if (playTicks > kLastTwoStarTick) {
    is_star = 1;
  }
}

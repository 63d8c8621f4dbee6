#include "PlayBoard.h"

#include <cstdio>
#include <string>

#include "DemoHand.h"
#include "DrawnLevels.h"
#include "GameSounds.h"
#include "Globals.h"
#include "LevelCompletePopup.h"
#include "LevelDef.h"
#include "Navigation.h"
#include "RoadPicture.h"
#include "SettingsPanel.h"
#include "TrailHint.h"
#include "engine/Log.h"
#include "engine/Particles.h"
#include "engine/Stage.h"

namespace {

constexpr const char* kFootprintPicture = "footstepswhite22.png";
constexpr const char* kFootEffect = "foot_particle.plist";
constexpr const char* kGoalEffect = "Tool_complite_heart.plist";
constexpr const char* kFootStepSound = "FootStep.mp3";
constexpr const char* kGoalSound = "medalFlyToLock.mp3";

constexpr engine::Vec2 kRoadPosition{512.0f, 436.91f};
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

constexpr float kIdleHintSeconds = 3.0f;
constexpr float kFruitlessHintSeconds = 1.0f;
constexpr int kHintSteps = 3;
constexpr int kDemoSteps = 4;
constexpr int kHintZ = 11;
constexpr int kDemoZ = 12;

// The first footprint stands under the Start gate's arch: drawn over the gate, not under it.
constexpr int kFirstFootprintZ = 6;
constexpr int kTrailZ = 10;
constexpr int kEffectZ = 1;
constexpr int kGoalEffectZ = 5;
constexpr int kPopupZ = 50;
constexpr int kSettingsPanelZ = 10;

// Light footprints are the picture as it is; dark ones are tinted black.
void tintFootprint(engine::Sprite& footprint, FootprintColour colour) {
  if (colour == FootprintColour::Dark) footprint.setColor({0, 0, 0});
}

std::string levelPicture(const char* format, int level) {
  char name[64];
  std::snprintf(name, sizeof name, format, level);
  return name;
}

}  // namespace

std::shared_ptr<engine::Scene> PlayBoard::createScene() {
  auto layer = create();
  // Never leave the child on an empty scene: without a board, offer the levels.
  if (!layer) return buildScreen(ScreenName::LevelSelect);
  return sceneWith(std::move(layer));
}

std::shared_ptr<PlayBoard> PlayBoard::create() {
  return createLayer<PlayBoard>();
}

bool PlayBoard::init() {
  if (!Layer::init()) return false;
  level_ = DrawnLevels::shared().levelToPlay(currentLevel);
  if (!level_) {
    engine::log("No board for level %d", currentLevel);
    return false;
  }
  const engine::Size window = engine::Stage::instance().view().windowSize();
  const engine::Vec2 centre{window.width / 2, window.height / 2};
  auto panel = SettingsPanel::create();
  settingsPanel = panel.get();
  if (panel) addChild(panel, kSettingsPanelZ);
  addPicture(background, level_->ground, centre, 0);
  startMarker = addMarker("Start.png", level_->start);
  finishMarker = addMarker("Finish.png", level_->finish);
  addRoadPictures(centre);
  createFootprints();
  registerScreenListeners(*this);
  // A hand resting on the board must not keep the tracing finger out.
  touchListener->setEveryFinger(true);
  touchListener->onCancelled = [this](const engine::Touch& t) { onTouchCancelled(t); };
  setPositionY(-kBoardDrop);
  background->setPositionY(background->position().y + kBoardDrop);
  if (isNarrowScreen) {
    if (roadBorder) roadBorder->setPositionY(roadBorder->position().y + kBoardDrop);
    setScaleX(kNarrowSqueeze);
    background->setScaleX(kNarrowBackgroundWidth);
  }
  schedule([this](float) { ratingTick(); }, kTickSeconds, "tick");
  schedule([this](float dt) { hintTick(dt); }, 0, "hint");
  return true;
}

void PlayBoard::addPicture(engine::Sprite*& member, const std::string& file, engine::Vec2 position,
                           int z) {
  auto sprite = engine::Sprite::create(file);
  sprite->setPosition(position);
  sprite->setScale(fitX(), fitY());
  member = sprite.get();
  addChild(sprite, z);
}

void PlayBoard::addRoadPictures(engine::Vec2 centre) {
  const DrawnLevel* drawn = DrawnLevels::shared().drawnLevel(level_->number);
  if (!drawn) {
    const int level = level_->number;
    addPicture(road, levelPicture("Level%droad.png", level), kRoadPosition, 1);
    if (isNarrowScreen) addPicture(roadBorder, levelPicture("road%dborder.png", level), centre, 1);
    addPicture(objects, levelPicture("Level%dobjects.png", level), centre, 1);
    return;
  }
  // A drawn road's pictures are drawn from it here, covering the board; on a narrow screen the
  // road's own rim outlines it.
  auto& stage = engine::Stage::instance();
  if (auto picture =
          road_pictures::drawRoad(drawn->paths(), drawn->theme(), stage.files().pictureDensity())) {
    picture->setPosition(centre);
    road = picture.get();
    addChild(std::move(picture), 1);
  } else {
    engine::log("No picture of the drawn road of level %d", level_->number);
  }
  auto decorations = road_pictures::decorate(drawn->decorations());
  decorations->setPosition(centre);
  addChild(std::move(decorations), 1);
}

engine::Sprite* PlayBoard::addMarker(const std::string& file, LevelMarker at) {
  engine::Sprite* marker = nullptr;
  addPicture(marker, file, {at.position.x, at.position.y}, 5);
  marker->setAnchorPoint({0.5f, 1.0f});
  marker->setRotation(static_cast<float>(at.angle));
  marker->runAction(engine::repeatForever(
      engine::sequence({engine::scaleTo(kMarkerPulseSeconds, 1.0f, kMarkerPulse),
                        engine::scaleTo(kMarkerPulseSeconds, 1.0f, 1.0f)})));
  return marker;
}

void PlayBoard::createFootprints() {
  std::array<bool, kStepSlots + 1> listed{};
  for (const GuidePoint& point : level_->guidePoints) {
    if (point.slot >= 1 && point.slot <= kStepSlots) listed[point.slot] = true;
  }
  // Only listed slots can ever be stepped on: the others get no sprite.
  for (int slot = 1; slot <= kStepSlots; ++slot) {
    if (!listed[slot]) continue;
    engine::Sprite*& guide = guideSteps[slot];
    addPicture(guide, kFootprintPicture, {}, slot == 1 ? kFirstFootprintZ : 1);
    guide->setVisible(slot == 1);
    guide->setScale(Trail::kFootprintScale);
    tintFootprint(*guide, level_->footprints);
  }
  placeGuideFootprints();
  // The board's own picture sets the boxes, so the targets are what is drawn.
  const engine::Sprite* any = guideSteps[1];
  trail_.emplace(level_->guidePoints, level_->goalSlot, level_->stepReach,
                 any ? any->contentSize() : Trail::kFootprintPicture);
  addFootprint(1, 1);
  trailSteps[1]->setOpacity(0);
  createHints();
}

void PlayBoard::createHints() {
  auto hint = TrailHint::create(kFootprintPicture, Trail::kFootprintScale);
  trailHint = hint.get();
  addChild(std::move(hint), kHintZ);
  std::vector<GuidePoint> steps = roadAhead(kDemoSteps);
  steps.insert(steps.begin(), guidePoint(1));
  const engine::Color3 print = guideSteps[1]->color();
  auto demo = DemoHand::create(kFootprintPicture, Trail::kFootprintScale, print, steps);
  demoHand = demo.get();
  addChild(std::move(demo), kDemoZ);
}

void PlayBoard::placeGuideFootprints() {
  if (!level_) return;
  for (const GuidePoint& point : level_->guidePoints) {
    // A table may only place the slots the board has.
    if (point.slot < 1 || point.slot > kStepSlots) continue;
    guideSteps[point.slot]->setPosition(point.x, point.y);
    guideSteps[point.slot]->setRotation(static_cast<float>(point.angle));
  }
}

bool PlayBoard::onTouchBegan(const engine::Touch& touch) {
  demoHand->stop();
  const engine::Vec2 point = layerPointOf(*this, touch);
  // Within a step of the newest footprint (the Start's on a fresh board) the trail can go on.
  const bool atTrailHead =
      trail_->guidePosition(trail_->newestGuide()).distance(point) < trail_->reach();
  if (!tracingFinger_.down(touch.id, point, atTrailHead)) return true;
  touchPoint = point;
  fingerDown_ = true;
  fingerMoved_ = false;
  fruitlessSeconds_ = 0;
  const int stepBefore = trail_->newestStep();
  const engine::Vec2 newestBefore = trail_->guidePosition(trail_->newestGuide());
  mirror(trail_->touchDown(touchPoint));
  noteTrailChange(stepBefore, newestBefore);
  return true;
}

void PlayBoard::onTouchMoved(const engine::Touch& touch) {
  const engine::Vec2 to = layerPointOf(*this, touch);
  if (!tracingFinger_.moved(touch.id, to)) return;
  fingerMoved_ = true;
  touchPoint = to;
  const int stepBefore = trail_->newestStep();
  const engine::Vec2 newestBefore = trail_->guidePosition(trail_->newestGuide());
  mirror(trail_->moveTo(to));
  noteTrailChange(stepBefore, newestBefore);
}

void PlayBoard::onTouchEnded(const engine::Touch& touch) {
  const engine::Vec2 point = layerPointOf(*this, touch);
  if (!tracingFinger_.up(touch.id)) return;
  touchPoint = point;
  trail_->lift(touchPoint);
  fingerDown_ = false;
}

void PlayBoard::onTouchCancelled(const engine::Touch& touch) {
  if (!tracingFinger_.up(touch.id)) return;
  trail_->lift(touchPoint);
  fingerDown_ = false;
}

void PlayBoard::onKeyReleased(engine::KeyCode key) {
  if (key != engine::KeyCode::Back) return;
  engine::Stage::instance().audio().playEffect(kClickSound);
  goToScreen(level_->number == kTriedRoadLevel ? ScreenName::Corner : ScreenName::LevelSelect);
}

void PlayBoard::mirror(const std::vector<TrailEvent>& events) {
  for (const TrailEvent& e : events) {
    switch (e.kind) {
      case TrailEvent::Kind::TookBack:
        removeFootprintsFrom(e.step);
        break;
      case TrailEvent::Kind::Laid:
        layFootprint(e);
        break;
      case TrailEvent::Kind::ReachedGoal:
        addFootprint(e.step, e.guide);
        reachGoal();
        break;
    }
  }
}

void PlayBoard::addFootprint(int step, int guide) {
  engine::Sprite*& footprint = trailSteps.at(step);
  addPicture(footprint, kFootprintPicture, trail_->guidePosition(guide), kTrailZ);
  footprint->setRotation(static_cast<float>(trail_->guideAngle(guide)));
  footprint->setScale(Trail::kFootprintScale);
  tintFootprint(*footprint, level_->footprints);
}

void PlayBoard::removeFootprintsFrom(int step) {
  for (int k = step; k < kArraySlots && trailSteps[k]; ++k) {
    removeChild(trailSteps[k]);
    trailSteps[k] = nullptr;
  }
}

void PlayBoard::noteTrailChange(int stepBefore, engine::Vec2 newestBefore) {
  // Taking the newest footprint back and laying it again in one go leaves the trail as it was.
  if (trail_->newestStep() == stepBefore &&
      trail_->guidePosition(trail_->newestGuide()) == newestBefore) {
    return;
  }
  stillSeconds_ = 0;
  fruitlessSeconds_ = 0;
  trailHint->trailChanged();
  demoHand->stop();
}

void PlayBoard::hintTick(float dt) {
  stillSeconds_ += dt;
  if (fingerDown_) fruitlessSeconds_ += dt;
  const bool stuck = stillSeconds_ >= kIdleHintSeconds ||
                     (fingerDown_ && fingerMoved_ && fruitlessSeconds_ >= kFruitlessHintSeconds);
  if (stuck && !trailHint->isShowing()) showHint();
}

void PlayBoard::showHint() {
  // The first footprint is see-through; the guide footprint under it is the one on show.
  const int step = trail_->newestStep();
  const engine::Sprite* newest = step > 1 ? trailSteps[step] : guideSteps[1];
  trailHint->show(newest->position(), newest->rotation(), roadAhead(kHintSteps));
}

std::vector<GuidePoint> PlayBoard::roadAhead(int steps) const {
  std::vector<GuidePoint> points;
  for (int slot : trail_->wayAhead(steps)) points.push_back(guidePoint(slot));
  return points;
}

GuidePoint PlayBoard::guidePoint(int slot) const {
  const engine::Vec2 at = trail_->guidePosition(slot);
  return {slot, at.x, at.y, trail_->guideAngle(slot)};
}

void PlayBoard::layFootprint(const TrailEvent& laid) {
  addFootprint(laid.step, laid.guide);
  engine::log("currentStep %d", laid.step);
  // A footprint laid again after being taken back makes no second effect.
  if (!laid.fresh) return;
  auto effect = engine::ParticleEmitter::create(kFootEffect);
  effect->setPosition(trail_->guidePosition(laid.guide));
  addChild(effect, kEffectZ);
  // Every second footprint sounds: trail slots 3, 5, 7 and so on.
  if (laid.step % 2 == 1) engine::Stage::instance().audio().playEffect(kFootStepSound);
}

void PlayBoard::reachGoal() {
  auto& stage = engine::Stage::instance();
  scheduleOnce([this](float) { markLevelComplete(); }, kCompleteDelay, "markLevelComplete");
  if (level_->number == kTriedRoadLevel) DrawnLevels::shared().triedToTheFinish();
  stage.audio().playEffect(kGoalSound);
  unschedule("tick");
  unschedule("hint");
  trailHint->goalReached();
  demoHand->stop();
  scheduleOnce([this](float) { showLevelCompletePopup(); }, kPopupDelay, "showLevelCompletePopup");
  levelComplete = true;
  const engine::Size window = stage.view().windowSize();
  auto heart = engine::ParticleEmitter::create(kGoalEffect);
  heart->setPosition(window.width / 2, window.height);
  addChild(heart, kGoalEffectZ);
}

void PlayBoard::markLevelComplete() {
  levelComplete = true;
}

void PlayBoard::showLevelCompletePopup() {
  // A road being tried goes back to the corner, where it can now be kept.
  if (level_->number == kTriedRoadLevel) {
    goToScreen(ScreenName::Corner);
    return;
  }
  auto popup = LevelCompletePopup::create();
  if (!popup) return;
  popup->setPositionY(kPopupY);
  addChild(popup, kPopupZ);
}

void PlayBoard::ratingTick() {
  ++playTicks;
  if (playTicks >= 2 && playTicks <= kLastThreeStarTick) {
    earnedStars = 3;
  } else if (playTicks > kLastThreeStarTick && playTicks <= kLastTwoStarTick) {
    earnedStars = 2;
  } else if (playTicks > kLastTwoStarTick) {
    earnedStars = 1;
  }
}

#include "GrownUpsCorner.h"

#include <utility>

#include "DrawnLevels.h"
#include "GameSounds.h"
#include "Globals.h"
#include "HostBridge.h"
#include "IncomingRoads.h"
#include "KeptRoadPanel.h"
#include "Navigation.h"
#include "RoadCanvas.h"
#include "RoadRefusedNotice.h"
#include "RoadSharePanel.h"
#include "engine/Log.h"
#include "engine/Stage.h"

namespace {

// The canvas: the board at this scale, its lower-left corner here; the tools to its right, the
// kept roads along the bottom.
constexpr float kCanvasScale = 0.72f;
constexpr engine::Vec2 kCanvasCorner{20, 196};
constexpr engine::Vec2 kLevelsAt{960, 712};
constexpr std::array<engine::Vec2, kRoadGroundCount> kChipAt{
    {{832, 604}, {944, 604}, {832, 512}, {944, 512}}};
constexpr float kChipScale = 0.1f;
constexpr float kChipFrameScale = 1.0f;
constexpr engine::Vec2 kUndoAt{832, 400};
constexpr engine::Vec2 kClearAt{944, 400};
constexpr engine::Vec2 kTryAt{832, 276};
constexpr engine::Vec2 kKeepAt{944, 276};
constexpr float kFirstKeptX = 46;
constexpr float kKeptStep = 72;
constexpr float kKeptY = 128;
constexpr float kKeptScale = 0.11f;
constexpr float kBinY = 48;
// Share sits on a kept road's upper right corner.
constexpr engine::Vec2 kShareOffset{24, 34};
constexpr float kShareScale = 0.3f;
constexpr engine::Vec2 kImportAt{915, 160};
constexpr engine::Vec2 kSaveAllAt{990, 160};
constexpr float kFileButtonScale = 0.45f;
// Over the corner's own pictures.
constexpr int kSharePanelZ = 20;
// A refused road's picture: over the corner and whatever it lays over itself.
constexpr int kRefusedNoticeZ = 50;
constexpr std::uint8_t kEnabled = 255;
constexpr std::uint8_t kDimmed = 110;
constexpr float kPressSeconds = 0.1f;
constexpr float kNarrowSqueeze = 0.75f;
constexpr float kNarrowBackgroundWidth = 1.35f;
constexpr float kTryDelay = 0.3f;
constexpr const char* kKeptSound = "successstar.mp3";

LevelPoint levelPoint(engine::Vec2 p) {
  return {p.x, p.y};
}

// The rule's name in the log (a replay's trace shows what the grown-up saw in red).
const char* faultName(RoadFault::Kind kind) {
  switch (kind) {
    case RoadFault::Kind::TooClose:
      return "TooClose";
    case RoadFault::Kind::OffBoard:
      return "OffBoard";
    case RoadFault::Kind::SettingsCorner:
      return "SettingsCorner";
    case RoadFault::Kind::TooShort:
      return "TooShort";
    case RoadFault::Kind::TooLong:
      return "TooLong";
    case RoadFault::Kind::StartsInGrass:
      return "StartsInGrass";
    case RoadFault::Kind::FinishOffRoad:
      return "FinishOffRoad";
    case RoadFault::Kind::Unplayable:
      return "Unplayable";
  }
  return "Unknown";
}

bool isOn(const engine::Sprite* sprite, engine::Vec2 point) {
  return sprite && sprite->isVisible() && sprite->boundingBox().contains(point);
}

}  // namespace

std::shared_ptr<engine::Scene> GrownUpsCorner::createScene() {
  return sceneWith(create());
}

std::shared_ptr<GrownUpsCorner> GrownUpsCorner::create() {
  return createLayer<GrownUpsCorner>();
}

bool GrownUpsCorner::init() {
  if (!Layer::init()) return false;
  const engine::Size window = engine::Stage::instance().view().windowSize();
  drawing_ = RoadDrawing(DrawnLevels::shared().draft());
  loggedFaults_ = "none";
  auto sky = engine::Sprite::create("Mainscreenbackground.png");
  sky->setPosition(window.width / 2, window.height / 2);
  background = sky.get();
  addChild(std::move(sky), 0);
  auto board = RoadCanvas::create();
  if (!board) return false;
  canvas = board.get();
  canvas->setAnchorPoint({0, 0});
  canvas->setPosition(kCanvasCorner);
  canvas->setScale(kCanvasScale);
  addChild(std::move(board), 1);
  levelsButton = addButton("Pop_level.png", kLevelsAt, 0.8f);
  for (std::size_t g = 0; g < kRoadGroundCount; ++g) {
    groundChips[g] = addButton(kRoadGroundPictures[g], kChipAt[g], kChipScale);
  }
  chipFrame = addButton("CornerChipFrame.png", kChipAt[0], kChipFrameScale);
  undoButton = addButton("CornerUndo.png", kUndoAt, 1);
  clearButton = addButton("CornerClear.png", kClearAt, 1);
  tryButton = addButton("CornerTry.png", kTryAt, 1);
  keepButton = addButton("CornerKeep.png", kKeepAt, 1);
  importButton = addButton("RoadImport.png", kImportAt, kFileButtonScale);
  saveAllButton = addButton("RoadSaveFile.png", kSaveAllAt, kFileButtonScale);
  auto row = engine::Node::create();
  keptRow_ = row.get();
  addChild(std::move(row), 1);
  showKeptRoads();
  refreshCanvas();
  auto incoming = IncomingRoads::create([this](const DrawnRoad& road) { offerRoad(road); },
                                        [this] {
                                          if (auto notice = RoadRefusedNotice::create()) {
                                            addChild(std::move(notice), kRefusedNoticeZ);
                                          }
                                        });
  if (!incoming) return false;
  incoming_ = incoming.get();
  addChild(std::move(incoming));
  // A road opened from outside shows as the corner opens.
  incoming_->look();
  registerScreenListeners(*this);
  touchListener->onCancelled = [this](const engine::Touch& t) { onTouchCancelled(t); };
  if (isNarrowScreen) {
    // The squeezed layer stands in the middle of the wide view, its pictures round as drawn.
    setScaleX(kNarrowSqueeze);
    setPositionX(window.width * (1 - kNarrowSqueeze) / 2);
    background->setScaleX(kNarrowBackgroundWidth);
  }
  return true;
}

engine::Sprite* GrownUpsCorner::addButton(const std::string& file, engine::Vec2 position,
                                          float scale) {
  auto sprite = engine::Sprite::create(file);
  sprite->setPosition(position);
  sprite->setScale(scale);
  engine::Sprite* added = sprite.get();
  addChild(std::move(sprite), 2);
  return added;
}

void GrownUpsCorner::showKeptRoads() {
  keptRow_->removeAllChildren();
  keptRoads.clear();
  bins.clear();
  shareButtons.clear();
  const DrawnLevels& levels = DrawnLevels::shared();
  for (std::size_t k = 0; k < levels.keptCount(); ++k) {
    const float x = kFirstKeptX + kKeptStep * static_cast<float>(k);
    auto panel = createKeptRoadPanel(levels.keptLevel(k));
    panel->setPosition(x, kKeptY);
    panel->setScale(kKeptScale);
    keptRoads.push_back(panel.get());
    keptRow_->addChild(std::move(panel));
    auto bin = engine::Sprite::create("CornerBin.png");
    bin->setPosition(x, kBinY);
    bins.push_back(bin.get());
    keptRow_->addChild(std::move(bin));
    auto share = engine::Sprite::create("RoadShareLink.png");
    share->setPosition(x + kShareOffset.x, kKeptY + kShareOffset.y);
    share->setScale(kShareScale);
    shareButtons.push_back(share.get());
    keptRow_->addChild(std::move(share));
  }
  saveAllButton->setOpacity(levels.keptCount() > 0 ? kEnabled : kDimmed);
}

bool GrownUpsCorner::canTry() const {
  return !drawing_.road().strokes.empty() && !drawing_.isDrawing() && drawing_.faults().empty();
}

bool GrownUpsCorner::canKeep() const {
  const DrawnLevels& levels = DrawnLevels::shared();
  return levels.isDraftKeepable() && !levels.isFull() && !drawing_.isDrawing();
}

void GrownUpsCorner::showButtonStates() {
  tryButton->setOpacity(canTry() ? kEnabled : kDimmed);
  keepButton->setOpacity(canKeep() ? kEnabled : kDimmed);
  const bool drawn = !drawing_.road().strokes.empty();
  undoButton->setOpacity(drawn ? kEnabled : kDimmed);
  clearButton->setOpacity(drawn ? kEnabled : kDimmed);
  const auto ground = static_cast<std::size_t>(drawing_.road().ground);
  chipFrame->setPosition(groundChips[ground]->position());
}

void GrownUpsCorner::refreshCanvas() {
  canvas->showGround(drawing_.road().ground);
  canvas->showRoad(drawing_);
  canvas->showFaults(drawing_.faults());
  canvas->placeMarkers(drawing_);
  showButtonStates();
}

void GrownUpsCorner::roadChanged() {
  DrawnLevels::shared().setDraft(drawing_.road());
  logFaults(drawing_.faults());
}

void GrownUpsCorner::logFaults(const std::vector<RoadFault>& faults) {
  std::string kinds;
  for (const RoadFault& fault : faults) {
    const std::string kind = faultName(fault.kind);
    if (kinds.find(kind) == std::string::npos) kinds += (kinds.empty() ? "" : " ") + kind;
  }
  if (kinds.empty()) kinds = "none";
  if (kinds == loggedFaults_) return;
  loggedFaults_ = kinds;
  engine::log("road faults: %s", kinds.c_str());
}

bool GrownUpsCorner::onTouchBegan(const engine::Touch& touch) {
  touchPoint = layerPointOf(*this, touch);
  const engine::Vec2 onBoard = layerPointOf(*canvas, touch);
  if (!canvas->holds(onBoard)) return tapButtons(touchPoint);
  if (drawing_.begin(levelPoint(onBoard))) {
    canvas->extendStroke(drawing_);
    canvas->placeMarkers(drawing_);
    showButtonStates();
  }
  return true;
}

void GrownUpsCorner::onTouchMoved(const engine::Touch& touch) {
  if (!drawing_.isDrawing()) return;
  drawing_.moveTo(levelPoint(layerPointOf(*canvas, touch)));
  canvas->extendStroke(drawing_);
  canvas->showFaults(drawing_.faults());
  canvas->placeMarkers(drawing_);
}

void GrownUpsCorner::onTouchEnded(const engine::Touch& touch) {
  if (!drawing_.isDrawing()) return;
  drawing_.moveTo(levelPoint(layerPointOf(*canvas, touch)));
  if (drawing_.lift()) roadChanged();
  canvas->settleStroke(drawing_);
  canvas->showFaults(drawing_.faults());
  canvas->placeMarkers(drawing_);
  showButtonStates();
}

void GrownUpsCorner::onTouchCancelled(const engine::Touch&) {
  if (!drawing_.isDrawing()) return;
  drawing_.cancel();
  canvas->settleStroke(drawing_);
  canvas->showFaults(drawing_.faults());
  canvas->placeMarkers(drawing_);
  showButtonStates();
}

bool GrownUpsCorner::tapButtons(engine::Vec2 point) {
  if (isOn(levelsButton, point)) {
    press(*levelsButton);
    goToLevelSelect();
    return true;
  }
  for (std::size_t g = 0; g < kRoadGroundCount; ++g) {
    if (isOn(groundChips[g], point)) {
      press(*groundChips[g]);
      chooseGround(static_cast<RoadGround>(g));
      return true;
    }
  }
  if (isOn(undoButton, point) && drawing_.undo()) {
    press(*undoButton);
    roadChanged();
    refreshCanvas();
  } else if (isOn(clearButton, point) && !drawing_.road().strokes.empty()) {
    press(*clearButton);
    drawing_.clear();
    roadChanged();
    refreshCanvas();
    incoming_->offerNext();
  } else if (isOn(tryButton, point) && canTry()) {
    press(*tryButton);
    tryRoad();
  } else if (isOn(keepButton, point) && canKeep()) {
    press(*keepButton);
    keepRoad();
  } else if (isOn(importButton, point)) {
    press(*importButton);
    HostBridge::chooseRoadsFile();
  } else if (isOn(saveAllButton, point) && DrawnLevels::shared().keptCount() > 0) {
    press(*saveAllButton);
    saveAllKept();
  }
  for (std::size_t k = 0; k < shareButtons.size(); ++k) {
    if (isOn(shareButtons[k], point)) {
      press(*shareButtons[k]);
      shareKeptRoad(k);
      return true;
    }
  }
  for (std::size_t k = 0; k < bins.size(); ++k) {
    if (isOn(bins[k], point)) {
      press(*bins[k]);
      removeKeptRoad(k);
      break;
    }
  }
  return true;
}

void GrownUpsCorner::press(engine::Sprite& button) {
  engine::Stage::instance().audio().playEffect(kClickSound);
  const float scale = button.scaleX();
  button.runAction(engine::sequence(
      {engine::scaleTo(kPressSeconds, scale * 0.85f), engine::scaleTo(kPressSeconds, scale)}));
}

void GrownUpsCorner::chooseGround(RoadGround ground) {
  if (drawing_.road().ground == ground) return;
  drawing_.setGround(ground);
  roadChanged();
  refreshCanvas();
}

void GrownUpsCorner::tryRoad() {
  const std::vector<RoadFault> faults = DrawnLevels::shared().tryDraft();
  if (!faults.empty()) {
    // What only the laid-out level shows (a step no finger can take) shows on the road too.
    canvas->showFaults(faults);
    logFaults(faults);
    showButtonStates();
    return;
  }
  currentLevel = kTriedRoadLevel;
  setTouchOff();
  scheduleOnce([](float) { goToScreen(ScreenName::Board); }, kTryDelay, "tryRoad");
}

void GrownUpsCorner::keepRoad() {
  if (!DrawnLevels::shared().keepDraft()) return;
  engine::Stage::instance().audio().playEffect(kKeptSound);
  drawing_ = RoadDrawing(DrawnLevels::shared().draft());
  showKeptRoads();
  refreshCanvas();
  incoming_->offerNext();
}

void GrownUpsCorner::removeKeptRoad(std::size_t index) {
  if (!DrawnLevels::shared().removeKept(index)) return;
  showKeptRoads();
  showButtonStates();
}

void GrownUpsCorner::shareKeptRoad(std::size_t index) {
  if (auto panel = RoadSharePanel::create(DrawnLevels::shared().keptLevel(index).road())) {
    addChild(std::move(panel), kSharePanelZ);
  }
}

void GrownUpsCorner::saveAllKept() {
  const DrawnLevels& levels = DrawnLevels::shared();
  std::vector<DrawnRoad> roads;
  for (std::size_t k = 0; k < levels.keptCount(); ++k) roads.push_back(levels.keptLevel(k).road());
  HostBridge::saveRoads(roads);
}

void GrownUpsCorner::offerRoad(const DrawnRoad& road) {
  drawing_ = RoadDrawing(road);
  roadChanged();
  refreshCanvas();
}

void GrownUpsCorner::goToLevelSelect() {
  // The level select opens on the corner's page.
  currentLevel = kTriedRoadLevel;
  goToScreen(ScreenName::LevelSelect);
}

bool GrownUpsCorner::isCovered() const {
  for (const auto& child : children()) {
    if (dynamic_cast<RoadSharePanel*>(child.get()) || dynamic_cast<RoadRefusedNotice*>(child.get()))
      return true;
  }
  return false;
}

void GrownUpsCorner::onKeyReleased(engine::KeyCode key) {
  // Back closes what covers the corner first.
  if (key != engine::KeyCode::Back || isCovered()) return;
  engine::Stage::instance().audio().playEffect(kClickSound);
  goToLevelSelect();
}

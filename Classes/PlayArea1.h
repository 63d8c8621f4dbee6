// The play board of one level: footprints that follow the finger along the road, and the rating.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "TracingFinger.h"
#include "engine/Input.h"
#include "engine/Node.h"

class Setting_panel;

class PlayArea1 : public engine::Layer {
 public:
  /// Slots of the guide and trail arrays; 1 to kStepSlots are used, slot 0 never.
  static constexpr int kArraySlots = 500;
  static constexpr int kStepSlots = 190;

  /// A new scene holding the board of `Current_level`; the level select when no board can be
  /// built for it.
  static std::shared_ptr<engine::Scene> createScene();
  /// A new board of `Current_level`, or null when it cannot be built (a level outside 1-10).
  static std::shared_ptr<PlayArea1> create();

  /// Builds the board; false for a level outside 1-10 or when the base layer fails.
  bool init() override;
  bool onTouchBegan(const engine::Touch& touch);
  void onTouchMoved(const engine::Touch& touch);
  void onTouchEnded(const engine::Touch& touch);
  /// A finger the platform took away lays nothing; the board only forgets it.
  void onTouchCancelled(const engine::Touch& touch);
  /// Back leaves for the level select.
  void onKeyReleased(engine::KeyCode key);

  void setTouchOn();
  void setTouchOff();

  /// Takes back the first laid footprint (from slot 2 on) under `point` and all laid after it.
  void clearWasteSteps(engine::Vec2 point);
  /// True when no trail footprint stands closer than 10 units to `point` (the point is free).
  bool isAnyImageOnPointAlready(engine::Vec2 point) const;
  /// Marks the level complete.
  void complite_level();
  /// Lays the level-complete popup over the board.
  void replace();
  /// Moves and turns the guide footprints listed for `Current_level`.
  void object_setPOS();

  engine::Vec2 touchPoint;
  engine::TouchListener* touchListener = nullptr;
  engine::Sprite* background = nullptr;
  engine::Sprite* objects = nullptr;
  engine::Sprite* road = nullptr;
  engine::Sprite* roadBorder = nullptr;
  std::array<engine::Sprite*, kArraySlots> guideSteps{};
  std::array<engine::Sprite*, kArraySlots> trailSteps{};
  engine::Sprite* startMarker = nullptr;
  engine::Sprite* finishMarker = nullptr;
  Setting_panel* settingsPanel = nullptr;
  std::int32_t lastEffectStep = 0;
  std::int32_t currentStep = 0;
  std::vector<int> stepCounts;
  std::vector<engine::Vec2> startPositions;
  std::vector<int> startRotations;
  std::vector<engine::Vec2> finishPositions;
  std::vector<int> finishRotations;
  bool levelComplete = false;
  std::int32_t playTicks = 0;

  /// Shown over the newest footprint while it pulses to show where the trail stands.
  engine::Sprite* newestPulse = nullptr;

 private:
  void fillLevelTables();
  void addPicture(engine::Sprite*& member, const std::string& file, engine::Vec2 position, int z);
  engine::Sprite* addMarker(const std::string& file, engine::Vec2 position, int rotation);
  void createFootprints();
  /// The move rules at one point of the finger's way.
  void traceAt(engine::Vec2 point);
  /// The lowest guide slot under `touchPoint` that is free and within reach, or 0.
  int nextGuideSlot() const;
  /// When the finger stands over a free point out of reach, one step towards it.
  void catchUpWithFinger();
  /// The first point of the shortest way from the newest footprint to one of `targets` (free
  /// points under the finger), or 0.
  int firstStepTowardsFinger(const std::vector<int>& targets) const;
  /// True when `slot` is free and the finger came within the road's half-width of its box.
  bool isOnTheWay(int slot) const;
  /// Takes back a newest footprint that one of `targets` (free points under the finger)
  /// bypasses.
  void takeBackSideStep(const std::vector<int>& targets);
  /// Free guide slots whose box holds `touchPoint`, lowest first.
  std::vector<int> freeGuidesUnderFinger() const;
  /// Starts the hint timers again and stops a pulse when the trail's newest footprint moved.
  void noteTrailChange(int stepBefore, engine::Vec2 newestBefore);
  void hintTick(float dt);
  void startPulse();
  void stopPulse();
  void layFootprint(int slot);
  void reachGoal();
  void ratingTick();

  // Which finger on the board the trail follows.
  TracingFinger tracingFinger_;
  // The latest points of the finger's way since it came down.
  std::vector<engine::Vec2> fingerTrack_;
  float sampleStep_ = 1;
  float stillSeconds_ = 0;
  float fruitlessSeconds_ = 0;
  bool fingerDown_ = false;
  bool fingerMoved_ = false;
};

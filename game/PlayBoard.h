// The play board of one level: footprints that follow the finger along the road, and the rating.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LevelDef.h"
#include "ScreenLayer.h"
#include "TracingFinger.h"
#include "Trail.h"
#include "engine/Input.h"
#include "engine/Node.h"

class DemoHand;
class SettingsPanel;
class TrailHint;

class PlayBoard : public ScreenLayer {
 public:
  /// "PlayArea1": the board's name in scene dumps and traces, which stored replays match.
  std::string typeName() const override { return "PlayArea1"; }
  /// Slots of the guide and trail arrays; 1 to kStepSlots are used, slot 0 never.
  static constexpr int kArraySlots = 500;
  static constexpr int kStepSlots = 190;

  /// A new scene holding the board of `currentLevel` (a built level, a kept road or the road
  /// tried in the grown-ups' corner); the level select when no board can be built for it.
  static std::shared_ptr<engine::Scene> createScene();
  /// A new board of `currentLevel`, or null when it cannot be built (no such level).
  static std::shared_ptr<PlayBoard> create();

  /// Builds the board; false for no such level or when the base layer fails.
  bool init() override;
  bool onTouchBegan(const engine::Touch& touch);
  void onTouchMoved(const engine::Touch& touch);
  void onTouchEnded(const engine::Touch& touch);
  /// A finger the platform took away lays nothing; the board only forgets it.
  void onTouchCancelled(const engine::Touch& touch);
  /// Back leaves for the level select (for the grown-ups' corner from a tried road).
  void onKeyReleased(engine::KeyCode key);

  /// The trail the finger lays; the footprint sprites mirror it.
  const Trail& trail() const { return *trail_; }
  /// Marks the level complete.
  void markLevelComplete();
  /// Lays the level-complete popup over the board; a tried road goes back to the corner instead.
  void showLevelCompletePopup();
  /// Moves and turns the guide footprints listed for `currentLevel`.
  void placeGuideFootprints();

  engine::Sprite* background = nullptr;
  engine::Sprite* objects = nullptr;
  engine::Sprite* road = nullptr;
  engine::Sprite* roadBorder = nullptr;
  /// The guide footprints of the listed slots (null for the others); only slot 1 shows.
  std::array<engine::Sprite*, kArraySlots> guideSteps{};
  /// The laid footprints by trail slot (null where none is laid); slot 1 is see-through.
  std::array<engine::Sprite*, kArraySlots> trailSteps{};
  engine::Sprite* startMarker = nullptr;
  engine::Sprite* finishMarker = nullptr;
  SettingsPanel* settingsPanel = nullptr;
  bool levelComplete = false;
  std::int32_t playTicks = 0;

  /// Shines on the newest footprint and shows the way ahead while the child is stuck.
  TrailHint* trailHint = nullptr;
  /// Draws the first steps from the Start while nobody has touched the board.
  DemoHand* demoHand = nullptr;

 private:
  void addPicture(engine::Sprite*& member, const std::string& file, engine::Vec2 position, int z);
  /// The road and decorations of a built level, or of a drawn one drawn from its road.
  void addRoadPictures(engine::Vec2 centre);
  engine::Sprite* addMarker(const std::string& file, LevelMarker at);
  void createFootprints();
  /// Shows on the board what the trail did.
  void mirror(const std::vector<TrailEvent>& events);
  void addFootprint(int step, int guide);
  void removeFootprintsFrom(int step);
  /// Starts the hint timers again and ends the hint and the demonstration when the trail's
  /// newest footprint moved.
  void noteTrailChange(int stepBefore, engine::Vec2 newestBefore);
  void hintTick(float dt);
  void showHint();
  /// Up to `steps` guide points of the road way from the newest footprint towards the goal.
  std::vector<GuidePoint> roadAhead(int steps) const;
  /// Guide `slot` as the level's table gives it.
  GuidePoint guidePoint(int slot) const;
  void createHints();
  void layFootprint(const TrailEvent& laid);
  void reachGoal();
  void ratingTick();

  /// The definition of the level on the board.
  std::optional<LevelDef> level_;
  std::optional<Trail> trail_;
  // Which finger on the board the trail follows.
  TracingFinger tracingFinger_;
  float stillSeconds_ = 0;
  float fruitlessSeconds_ = 0;
  bool fingerDown_ = false;
  bool fingerMoved_ = false;
};

#include "Planner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <optional>

#include "DrawnLevels.h"
#include "Globals.h"
#include "HeadlessGame.h"
#include "LevelCompletePopup.h"
#include "LevelDef.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"
#include "engine/Menu.h"
#include "engine/Stage.h"

namespace monkey {

namespace {

/// Pixels beyond the view's edges that random touches may reach.
constexpr float kOffScreenMargin = 150;
/// Idle gaps: how often a gesture ends in one, and how long they last in frames (up to 7 s,
/// longer than every timer of the game, so popups open and delayed scene changes happen).
constexpr float kIdleChance = 0.07f;
/// On the level select an idle gap only holds the monkey back from the board it chose.
constexpr float kChoosingIdleChance = 0.02f;
constexpr int kIdleFramesMin = 30;
constexpr int kIdleFramesMax = 420;
/// The share of boards played through to the goal; the others get a few drags and are left.
constexpr float kPlayThroughChance = 0.12f;
/// Gestures a board played through gets before the monkey gives up on it: where a trail has
/// got stuck, the rest of the game waits.
constexpr int kPlayThroughGestures = 40;

/// The guide points of one level as a walkable graph: neighbours lie within the step reach,
/// and every point knows its number of hops to the goal.
struct Road {
  std::vector<GuidePoint> points;
  std::vector<std::vector<int>> neighbours;
  std::vector<int> hopsToGoal;
};

// The built levels' roads are worked out once; a drawn one (kept or tried) each time it is asked
// for, as the kept roads change.
const Road& roadOf(int level) {
  static std::array<Road, kLevelCount + 1> built;
  static Road drawn;
  const bool isBuilt = level >= 1 && level <= kLevelCount;
  Road& road = isBuilt ? built[static_cast<std::size_t>(level)] : drawn;
  if (isBuilt && !road.points.empty()) return road;
  road = Road{};
  const std::optional<LevelDef> def = DrawnLevels::shared().levelToPlay(level);
  if (!def) return road;
  road.points.assign(def->guidePoints.begin(), def->guidePoints.end());
  const std::size_t n = road.points.size();
  const float reach = def->stepReach;
  road.neighbours.resize(n);
  int goal = -1;
  for (std::size_t i = 0; i < n; ++i) {
    const engine::Vec2 a{road.points[i].x, road.points[i].y};
    if (road.points[i].slot == def->goalSlot) goal = static_cast<int>(i);
    for (std::size_t j = 0; j < n; ++j) {
      const float d = a.distance({road.points[j].x, road.points[j].y});
      if (i != j && d > 0 && d < reach) road.neighbours[i].push_back(static_cast<int>(j));
    }
  }
  road.hopsToGoal.assign(n, 1 << 20);
  std::deque<int> queue;
  if (goal >= 0) {
    road.hopsToGoal[goal] = 0;
    queue.push_back(goal);
  }
  while (!queue.empty()) {
    const int at = queue.front();
    queue.pop_front();
    for (int next : road.neighbours[at]) {
      if (road.hopsToGoal[next] > road.hopsToGoal[at] + 1) {
        road.hopsToGoal[next] = road.hopsToGoal[at] + 1;
        queue.push_back(next);
      }
    }
  }
  return road;
}

int roadIndexAt(const Road& road, engine::Vec2 at) {
  for (std::size_t i = 0; i < road.points.size(); ++i) {
    if (engine::Vec2{road.points[i].x, road.points[i].y} == at) return static_cast<int>(i);
  }
  return -1;
}

const LevelCompletePopup* popupOf(const PlayBoard& board) {
  for (const auto& child : board.children()) {
    if (auto popup = dynamic_cast<const LevelCompletePopup*>(child.get())) return popup;
  }
  return nullptr;
}

}  // namespace

void Planner::add(Event::Kind kind, engine::Vec2 view, int gap) {
  events_.push_back({kind, {scriptCoordinate(view.x), scriptCoordinate(view.y)}, gap});
}

void Planner::chooseMood(const engine::Node& root) {
  if (moodScreen_.lock().get() == &root) return;
  moodScreen_ = root.shared_from_this();
  moodGestures_ = 0;
  playsThrough_ = chance(kPlayThroughChance);
  wantedLevel_ = 1 + below(kLevelCount);
}

std::vector<Planner::Target> Planner::targets(const engine::Node& root) const {
  std::vector<Target> out;
  auto offer = [&out](const engine::Node* node, int weight) {
    if (node) out.push_back({node, weight});
  };
  // A host's dialog takes every touch: its buttons (a gate's keys, clear key and cross) are
  // what a child taps then.
  if (const engine::Node* dialog = engine::Stage::instance().overlay()) {
    for (const auto& child : dialog->children()) {
      if (!dynamic_cast<const engine::Menu*>(child.get())) continue;
      for (const auto& button : child->children()) offer(button.get(), 1);
    }
    return out;
  }
  if (auto title = dynamic_cast<const TitleScreen*>(&root)) {
    offer(title->titleSprite, 1);
    offer(title->soundButton, 2);
    offer(title->musicButton, 2);
    offer(title->playBackdrop, 4);
  } else if (auto levels = dynamic_cast<const LevelSelect*>(&root)) {
    // Steered toward the wanted level, so that every board is opened about as often; the arrow
    // the other way (dimmed at the ends too) and Home still get the odd tap.
    // The panel is aimed at once it has come to rest: its centre on the way in lies over the
    // stack of panels parked off the screen.
    const bool there = currentLevel == wantedLevel_;
    const engine::Node* panel = levels->levelPanels[currentLevel];
    const bool resting = panel->numberOfRunningActions() == 0;
    offer(levels->homeButton, there && resting ? 1 : 0);
    offer(levels->nextButton, wantedLevel_ > currentLevel ? 16 : 1);
    offer(levels->previousButton, wantedLevel_ < currentLevel ? 16 : 1);
    offer(panel, there && resting ? 8 : 0);
  } else if (auto board = dynamic_cast<const PlayBoard*>(&root)) {
    if (const LevelCompletePopup* popup = popupOf(*board)) {
      // Restart and Next keep to the same or the next board; the level list picks afresh.
      offer(popup->restartButton, 1);
      offer(popup->levelButton, 5);
      offer(popup->nextButton, currentLevel == kLevelCount ? 1 : 2);
      offer(popup->panel, 1);
    }
    if (const SettingsPanel* panel = board->settingsPanel) {
      offer(panel->settingsButton, 3);
      offer(panel->levelButton, 1);
      offer(panel->volumeButton, 2);
      offer(panel->musicButton, 2);
      offer(panel->shareButton, 2);
    }
    offer(board->startMarker, 1);
    offer(board->finishMarker, 1);
  }
  out.erase(std::remove_if(out.begin(), out.end(), [](const Target& t) { return t.weight == 0; }),
            out.end());
  return out;
}

engine::Vec2 Planner::anywhere() {
  const engine::Size frame = engine::Stage::instance().view().frameSize();
  return {between(-kOffScreenMargin, frame.width + kOffScreenMargin),
          between(-kOffScreenMargin, frame.height + kOffScreenMargin)};
}

engine::Vec2 Planner::near(engine::Vec2 view, float spread) {
  return {view.x + between(-spread, spread), view.y + between(-spread, spread)};
}

engine::Vec2 Planner::pickTarget() {
  int total = 0;
  for (const Target& t : targets_) total += t.weight;
  if (total == 0) return anywhere();
  int pick = below(total);
  for (const Target& t : targets_) {
    if ((pick -= t.weight) < 0) {
      // Now and then exactly on the centre: a button shrunk to nothing sits there.
      const engine::Vec2 centre = harness::viewCentre(*t.node);
      return chance(0.2f) ? centre : near(centre, 12);
    }
  }
  return anywhere();
}

std::vector<Event> Planner::next() {
  events_.clear();
  board_ = nullptr;
  targets_.clear();
  const engine::Scene* scene = engine::Stage::instance().runningScene();
  const engine::Node* root =
      scene && !scene->children().empty() ? scene->children().front().get() : nullptr;
  if (root) {
    chooseMood(*root);
    targets_ = targets(*root);
    board_ = dynamic_cast<const PlayBoard*>(root);
  }
  struct Choice {
    Gesture gesture;
    int weight;
  };
  const bool tracing = board_ && !board_->levelComplete;
  if (tracing && playsThrough_ && ++moodGestures_ > kPlayThroughGestures) playsThrough_ = false;
  const bool playing = tracing && playsThrough_;
  const bool waitingForPopup = board_ && board_->levelComplete && !popupOf(*board_);
  // On the level select the monkey mostly pages to the level it wants and opens it; on a board
  // it plays through, it mostly walks the road and seldom strays off it.
  const bool choosing = dynamic_cast<const LevelSelect*>(root) != nullptr;
  const Choice choices[] = {
      {&Planner::tapButton, choosing  ? 90
                            : playing ? 15
                                      : 50},
      {&Planner::rapidTaps, playing ? 3 : 8},
      {&Planner::tapAnywhere, choosing || playing ? 3 : 12},
      {&Planner::wildDrag, choosing || playing ? 3 : 8},
      {&Planner::roadDrag, playing   ? 60
                           : tracing ? 10
                                     : 0},
      {&Planner::backKey, choosing || playing ? 1 : 10},
      {&Planner::backgroundTrip, 3},
  };
  int total = 0;
  for (const Choice& c : choices) total += c.weight;
  int pick = below(total);
  for (const Choice& c : choices) {
    if ((pick -= c.weight) < 0) {
      (this->*c.gesture)();
      break;
    }
  }
  if (chance(waitingForPopup ? 0.6f : choosing ? kChoosingIdleChance : kIdleChance)) {
    events_.back().gap += kIdleFramesMin + below(kIdleFramesMax - kIdleFramesMin);
  }
  return events_;
}

void Planner::tapButton() {
  const engine::Vec2 at = pickTarget();
  add(Event::Kind::Down, at, chance(0.3f) ? 0 : 1 + below(12));
  add(Event::Kind::Up, chance(0.8f) ? at : near(at, 20), 1 + below(20));
}

void Planner::rapidTaps() {
  const engine::Vec2 at = chance(0.7f) ? pickTarget() : anywhere();
  const int taps = 2 + below(10);
  for (int i = 0; i < taps; ++i) {
    add(Event::Kind::Down, at, below(2));
    add(Event::Kind::Up, at, below(3));
  }
}

void Planner::tapAnywhere() {
  const engine::Vec2 at = anywhere();
  add(Event::Kind::Down, at, below(6));
  if (chance(0.9f)) add(Event::Kind::Up, at, 1 + below(10));
}

void Planner::wildDrag() {
  engine::Vec2 at = chance(0.5f) ? pickTarget() : anywhere();
  add(Event::Kind::Down, at, below(3));
  const int moves = 1 + below(25);
  for (int i = 0; i < moves; ++i) {
    at = near(at, 60);
    add(Event::Kind::Move, at, below(3));
  }
  if (chance(0.9f)) add(Event::Kind::Up, at, 1 + below(10));
}

void Planner::roadDrag() {
  const PlayBoard& board = *board_;
  const Road& road = roadOf(currentLevel);
  const Trail& trail = board.trail();
  const int newest = trail.newestStep();
  int at = -1;
  if (chance(playsThrough_ ? 0.95f : 0.75f)) {
    at = roadIndexAt(road, trail.guidePosition(trail.newestGuide()));
  } else if (chance(0.5f) && newest >= 2) {
    at = roadIndexAt(road, trail.guidePosition(trail.guideOfStep(2 + below(newest - 1))));
  }
  if (at < 0) at = below(static_cast<int>(road.points.size()));
  auto layerToView = [&board](engine::Vec2 layer) { return harness::toView(board, layer); };
  engine::Vec2 finger{road.points[at].x, road.points[at].y};
  add(Event::Kind::Down, layerToView(near(finger, 2)), below(2));
  const int hops = 1 + below(30);
  const float goalward = playsThrough_ ? between(0.9f, 1.0f) : between(0.5f, 0.95f);
  for (int hop = 0; hop < hops && !road.neighbours[at].empty(); ++hop) {
    const auto& around = road.neighbours[at];
    std::vector<int> closer;
    for (int n : around) {
      if (road.hopsToGoal[n] < road.hopsToGoal[at]) closer.push_back(n);
    }
    const bool onward = !closer.empty() && chance(goalward);
    at = onward ? closer[below(static_cast<int>(closer.size()))]
                : around[below(static_cast<int>(around.size()))];
    const engine::Vec2 to{road.points[at].x, road.points[at].y};
    const float stride = between(4, 30);
    const int steps = std::max(1, static_cast<int>(std::ceil(finger.distance(to) / stride)));
    for (int s = 1; s <= steps; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(steps);
      add(Event::Kind::Move, layerToView(near(finger + (to - finger) * t, 1.5f)),
          chance(0.9f) ? 1 : below(3));
    }
    finger = to;
  }
  if (chance(0.9f)) add(Event::Kind::Up, layerToView(finger), 1 + below(10));
}

void Planner::backKey() {
  add(Event::Kind::Back, {}, 1 + below(10));
}

void Planner::backgroundTrip() {
  add(Event::Kind::Background, {}, below(300));
  add(Event::Kind::Foreground, {}, 1 + below(10));
}

}  // namespace monkey

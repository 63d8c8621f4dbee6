#include "Watch.h"

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <set>
#include <utility>

#include "DrawnLevels.h"
#include "Globals.h"
#include "GrownUpsCorner.h"
#include "LevelCompletePopup.h"
#include "LevelDef.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "TitleScreen.h"
#include "engine/Stage.h"
#include "engine/TextureCache.h"

namespace monkey {

namespace {

constexpr int kFramesPerTick = 6;

std::string text(const char* format, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

std::size_t countNodes(const engine::Node& node) {
  std::size_t n = 1;
  for (const auto& child : node.children()) n += countNodes(*child);
  return n;
}

const LevelCompletePopup* popupOf(const PlayBoard& board) {
  for (const auto& child : board.children()) {
    if (auto popup = dynamic_cast<const LevelCompletePopup*>(child.get())) return popup;
  }
  return nullptr;
}

bool isScreen(const engine::Node& root) {
  return dynamic_cast<const TitleScreen*>(&root) || dynamic_cast<const LevelSelect*>(&root) ||
         dynamic_cast<const PlayBoard*>(&root) || dynamic_cast<const GrownUpsCorner*>(&root);
}

}  // namespace

std::int64_t residentBytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  return resident * sysconf(_SC_PAGESIZE);
}

std::string MemoryTrend::sample(std::int64_t bytes) {
  if (++changes_ <= kWarmUpChanges) return {};
  windowLow_ = windowLow_ == 0 ? bytes : std::min(windowLow_, bytes);
  if ((changes_ - kWarmUpChanges) % kWindowChanges != 0) return {};
  ++windows_;
  lastLow_ = windowLow_;
  windowLow_ = 0;
  if (windows_ == 1) {
    baseline_ = lastLow_;
    return {};
  }
  ++judged_;
  largestGrowth_ = std::max(largestGrowth_, lastLow_ - baseline_);
  windowsOver_ = lastLow_ - baseline_ > allowedGrowth_ ? windowsOver_ + 1 : 0;
  if (windowsOver_ < 2) return {};
  return text(
      "%s keeps growing: %lld %s at its lowest over the last %d scene changes, %lld %s "
      "after the warm-up",
      what_, static_cast<long long>(lastLow_ / unit_), unitName_, kWindowChanges,
      static_cast<long long>(baseline_ / unit_), unitName_);
}

std::string MemoryTrend::growthText() const {
  return text("%s %.1f %s of %lld allowed", what_, static_cast<double>(largestGrowth_) / unit_,
              unitName_, static_cast<long long>(allowedGrowth_ / unit_));
}

void MemoryTrend::restart() {
  changes_ = 0;
  windows_ = 0;
  windowLow_ = 0;
  windowsOver_ = 0;
}

void Watch::startSession(const std::string& screenKey) {
  screenKey_ = screenKey;
  memory_.restart();
  pictures_.restart();
  nodes_.restart();
  scene_.reset();
  leftBehind_.clear();
  framesScene_.reset();
  sceneFrames_ = 0;
  goalCounted_ = false;
}

void Watch::frameStepped(bool loopRan) {
  engine::Scene* scene = engine::Stage::instance().runningScene();
  if (!scene) return;
  if (framesScene_.lock().get() != scene) {
    framesScene_ = scene->shared_from_this();
    sceneFrames_ = 0;
  }
  if (loopRan && scene->isRunning()) ++sceneFrames_;
}

std::string Watch::check() {
  // The levels, the kept roads and the corner's page after them, or the road being tried.
  const int lastPage = kLevelCount + static_cast<int>(DrawnLevels::shared().keptCount()) + 1;
  if ((currentLevel < 1 || currentLevel > lastPage) && currentLevel != kTriedRoadLevel) {
    return text("currentLevel is %d, outside 1 to %d", currentLevel, lastPage);
  }
  if (earnedStars < 0 || earnedStars > 3)
    return text("earnedStars is %d, outside 0 to 3", earnedStars);
  return checkScene();
}

std::string Watch::checkScene() {
  engine::Scene* scene = engine::Stage::instance().runningScene();
  if (!scene) return "no running scene";
  // Left by a handler a moment ago: the new scene comes in at the next frame.
  if (!scene->isRunning()) return {};
  if (scene->children().size() != 1) {
    return text("the running scene holds %zu layers, not one screen", scene->children().size());
  }
  const engine::Node& root = *scene->children().front();
  if (!isScreen(root)) return "the running scene shows a " + root.typeName() + ", not a screen";
  if (scene_.lock().get() != scene) {
    if (auto failure = arrived(*scene, root); !failure.empty()) return failure;
  }
  if (auto board = dynamic_cast<const PlayBoard*>(&root)) return checkBoard(*board);
  return {};
}

std::string Watch::arrived(engine::Scene& scene, const engine::Node& root) {
  if (!scene_.expired()) leftBehind_.push_back(scene_);
  scene_ = scene.shared_from_this();
  for (const auto& old : leftBehind_) {
    if (auto alive = old.lock()) {
      return text(
          "a %s scene left behind is still alive (%ld owners) after the change to %s",
          alive->children().empty() ? "bare" : alive->children().front()->typeName().c_str(),
          alive.use_count() - 1, root.typeName().c_str());
    }
  }
  leftBehind_.clear();
  goalCounted_ = false;
  ++tally_.sceneChanges;
  ++tally_.screens[root.typeName()];
  std::string key = root.typeName() + " " + screenKey_;
  if (dynamic_cast<const PlayBoard*>(&root)) {
    key += text(" level %d", currentLevel);
    if (currentLevel <= kLevelCount) ++tally_.boards[currentLevel];
  }
  const std::size_t nodes = countNodes(root);
  const auto [first, isNew] = firstNodeCounts_.emplace(key, nodes);
  if (!isNew && first->second != nodes) {
    return text("%s opened with %zu nodes, %zu the first time", key.c_str(), nodes, first->second);
  }
  if (keepScreens_) keptScreens_.push_back(root.shared_from_this());
  return sampleTrends();
}

std::string Watch::sampleTrends() {
  const auto pictures = static_cast<std::int64_t>(engine::Stage::instance().textures().bytes());
  if (auto failure = pictures_.sample(pictures); !failure.empty()) return failure;
  const auto nodes = static_cast<std::int64_t>(engine::Node::liveCount());
  if (auto failure = nodes_.sample(nodes); !failure.empty()) return failure;
  return followMemory_ ? memory_.sample(residentBytes()) : std::string();
}

std::vector<const MemoryTrend*> Watch::trends() const {
  std::vector<const MemoryTrend*> followed = {&pictures_, &nodes_};
  if (followMemory_) followed.push_back(&memory_);
  return followed;
}

std::string Watch::checkBoard(const PlayBoard& board) {
  const int level = currentLevel;
  const int newest = board.trail().newestStep();
  if (newest < 1 || newest > PlayBoard::kStepSlots) {
    return text("the newest footprint is in trail slot %d, outside 1 to %d", newest,
                PlayBoard::kStepSlots);
  }
  if (level <= kLevelCount) {
    tally_.highestStep[level] = std::max(tally_.highestStep[level], newest);
  }
  if (auto failure = checkGuides(board); !failure.empty()) return failure;
  if (auto failure = checkTrail(board); !failure.empty()) return failure;
  if (auto failure = checkMirror(board); !failure.empty()) return failure;
  return checkRating(board);
}

std::string Watch::checkGuides(const PlayBoard& board) const {
  const Trail& trail = board.trail();
  std::array<bool, PlayBoard::kStepSlots + 1> listed{};
  const std::optional<LevelDef> def = DrawnLevels::shared().levelToPlay(currentLevel);
  if (!def) return text("a board stands for level %d, which is none", currentLevel);
  for (const GuidePoint& g : def->guidePoints) {
    listed[g.slot] = true;
    const engine::Sprite* guide = board.guideSteps[g.slot];
    if (!trail.hasGuide(g.slot) || trail.guidePosition(g.slot) != engine::Vec2{g.x, g.y} ||
        trail.guideAngle(g.slot) != g.angle || !guide ||
        guide->position() != engine::Vec2{g.x, g.y} ||
        guide->rotation() != static_cast<float>(g.angle)) {
      return text("guide %d is not where level %d lists it", g.slot, currentLevel);
    }
  }
  for (int i = 1; i <= PlayBoard::kStepSlots; ++i) {
    if (!listed[i] && (trail.hasGuide(i) || board.guideSteps[i])) {
      return text("unlisted guide %d is on the board", i);
    }
  }
  return {};
}

std::string Watch::checkTrail(const PlayBoard& board) const {
  const Trail& trail = board.trail();
  const int newest = trail.newestStep();
  if (trail.guideOfStep(1) != 1) return "the first footprint has left guide 1";
  for (int j = 2; j <= newest; ++j) {
    const int guide = trail.guideOfStep(j);
    const float step =
        trail.guidePosition(trail.guideOfStep(j - 1)).distance(trail.guidePosition(guide));
    if (!trail.hasGuide(guide)) return text("footprint %d stands on unlisted guide %d", j, guide);
    if (!(step < trail.reach())) {
      return text("footprint %d lies %g from footprint %d, beyond the reach of %g", j,
                  static_cast<double>(step), j - 1, static_cast<double>(trail.reach()));
    }
  }
  // Every footprint was the newest once, and every check sees the newest.
  const engine::Vec2 at = trail.guidePosition(trail.newestGuide());
  for (int j = 1; j < newest; ++j) {
    if (trail.guidePosition(trail.guideOfStep(j)).distance(at) < kOccupancyRadius) {
      return text("footprints %d and %d share a guide point", j, newest);
    }
  }
  if (trail.reachedGoal() != board.levelComplete)
    return "the board and its trail disagree on the goal";
  return {};
}

std::string Watch::checkMirror(const PlayBoard& board) const {
  const Trail& trail = board.trail();
  const int newest = trail.newestStep();
  if (board.trailSteps[1] && board.trailSteps[1]->opacity() != 0)
    return "the first footprint shows";
  for (int j = 1; j < PlayBoard::kArraySlots; ++j) {
    const engine::Sprite* footprint = board.trailSteps[j];
    if (j > newest) {
      if (footprint) return text("footprint %d is on the board past the newest, %d", j, newest);
      continue;
    }
    const int guide = trail.guideOfStep(j);
    if (!footprint || footprint->position() != trail.guidePosition(guide) ||
        footprint->rotation() != static_cast<float>(trail.guideAngle(guide))) {
      return text("footprint %d is not shown on guide %d", j, guide);
    }
  }
  // No footprint stays on the board once taken back.
  long shown = 0;
  for (const auto& child : board.children()) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(child.get());
    shown += sprite && child->localZOrder() == board.trailSteps[1]->localZOrder() &&
             sprite->pictureName() == board.trailSteps[1]->pictureName();
  }
  if (shown != newest) return text("%ld footprints on the board, %d laid", shown, newest);
  return {};
}

std::string Watch::checkRating(const PlayBoard& board) {
  const long ticks = sceneFrames_ / kFramesPerTick;
  if (board.playTicks > ticks + 1 || (!board.levelComplete && board.playTicks < ticks - 1)) {
    return text("the rating counted %d ticks in %ld running frames", board.playTicks, sceneFrames_);
  }
  if (board.levelComplete && !goalCounted_) {
    goalCounted_ = true;
    ++tally_.levelsCompleted;
    ++tally_.ratings[earnedStars];
  }
  if (const LevelCompletePopup* popup = popupOf(board); popup && !board.levelComplete) {
    return "the popup is up on a board that is not complete";
  }
  return {};
}

}  // namespace monkey

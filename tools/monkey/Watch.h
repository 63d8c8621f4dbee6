// What the soak checks after every event, and what it counts on the way.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LevelDef.h"
#include "engine/Node.h"

class PlayBoard;

namespace monkey {

/// One measure of what the game holds (resident memory, the texture cache's bytes, live nodes)
/// across scene changes: sampled at every change; after a warm-up, windows of changes are
/// compared by their lowest sample, so a passing peak does not count, only growth that stays.
class MemoryTrend {
 public:
  /// Scene changes before the first window, and per window.
  static constexpr int kWarmUpChanges = 100;
  static constexpr int kWindowChanges = 100;

  /// `what` names the measure in the failure; growth of a window's low point over the first
  /// window's by more than `allowedGrowth` fails the run. Samples are shown divided by `unit`
  /// and followed by `unitName`.
  MemoryTrend(const char* what, std::int64_t allowedGrowth, std::int64_t unit, const char* unitName)
      : what_(what), allowedGrowth_(allowedGrowth), unit_(unit), unitName_(unitName) {}

  /// Records one sample; the failure once growth has lasted two windows, else empty.
  std::string sample(std::int64_t value);
  /// A new game with a texture cache of its own: warm up again.
  void restart();
  /// Windows compared with the one after their warm-up, over the whole run.
  long judgedWindows() const { return judged_; }
  /// The most a window's low point lay above its baseline.
  std::int64_t largestGrowth() const { return largestGrowth_; }
  /// "28.4 MiB of 32 allowed": the largest growth and the allowance, in the measure's unit.
  std::string growthText() const;

 private:
  const char* what_;
  std::int64_t allowedGrowth_;
  std::int64_t unit_;
  const char* unitName_;
  int changes_ = 0;
  int windows_ = 0;
  std::int64_t windowLow_ = 0;
  std::int64_t baseline_ = 0;
  std::int64_t lastLow_ = 0;
  int windowsOver_ = 0;
  long judged_ = 0;
  std::int64_t largestGrowth_ = 0;
};

/// Resident set size of this process in bytes (0 when /proc cannot tell), after the allocator
/// has handed back the free memory it can.
std::int64_t residentBytes();

/// Totals of a run, for the closing lines.
struct Tally {
  long sceneChanges = 0;
  std::map<std::string, long> screens;
  long levelsCompleted = 0;
  std::array<int, kLevelCount + 1> highestStep{};
  std::array<long, kLevelCount + 1> boards{};
  std::array<int, 4> ratings{};
};

class Watch {
 public:
  /// Whether resident memory is followed (off where a sanitizer owns the heap); with
  /// `keepScreens`, every screen's layer is kept alive, a leak the memory rules must catch
  /// (the soak's own test).
  Watch(bool followMemory, bool keepScreens)
      : followMemory_(followMemory), keepScreens_(keepScreens) {}

  /// A new game starts on a screen of that `screenKey` ("1024x768"); everything of the last one
  /// is forgotten except the first node counts of each screen.
  void startSession(const std::string& screenKey);
  /// After each frame stepped; `loopRan` says whether the frame loop was running for it.
  void frameStepped(bool loopRan);
  /// Every invariant, after an event and the frames after it: the first one broken, or empty.
  std::string check();

  const Tally& tally() const { return tally_; }
  /// The trends followed, named.
  std::vector<const MemoryTrend*> trends() const;
  bool followsMemory() const { return followMemory_; }

 private:
  std::string checkScene();
  std::string arrived(engine::Scene& scene, const engine::Node& root);
  std::string checkBoard(const PlayBoard& board);
  std::string checkGuides(const PlayBoard& board) const;
  std::string checkTrail(const PlayBoard& board) const;
  std::string checkMirror(const PlayBoard& board) const;
  std::string checkRating(const PlayBoard& board);

  std::string sampleTrends();

  bool followMemory_;
  bool keepScreens_;
  std::vector<std::shared_ptr<const engine::Node>> keptScreens_;
  std::string screenKey_;
  Tally tally_;
  MemoryTrend memory_{"resident memory", 32ll << 20, 1 << 20, "MiB"};
  MemoryTrend pictures_{"the texture cache", 16ll << 20, 1 << 20, "MiB"};
  MemoryTrend nodes_{"the count of live nodes", 2000, 1, "nodes"};
  /// The node count of each screen (by type, level and screen size) when it first opened.
  std::map<std::string, std::size_t> firstNodeCounts_;
  /// The scene seen at the last check, and those shown before it: all of those must be gone.
  std::weak_ptr<engine::Node> scene_;
  std::vector<std::weak_ptr<engine::Node>> leftBehind_;
  /// The scene the frame counter belongs to, and the frames it has run with the loop going.
  std::weak_ptr<engine::Node> framesScene_;
  long sceneFrames_ = 0;
  bool goalCounted_ = false;
};

}  // namespace monkey

// The real game for the benchmarks: launched on the headless device or in a window, boards
// opened as the level select opens them, fingers driven through the Stage in view pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Geometry.h"
#include "engine/sdl/SdlBackend.h"

class PlayBoard;

namespace bench {

/// Where the frames go.
enum class Output { Headless, Window };

/// The game started on a view of `view` pixels (1024 x 768 unless said), with its pictures from
/// the built assets at the density the launcher picks for that view, a fresh data folder and silent
/// recorded audio.
class BenchGame {
 public:
  explicit BenchGame(Output output, engine::Size view = {1024, 768});
  ~BenchGame();
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  /// False (and `error()` says why) when no device or window could be opened.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  /// The SDL renderer's name ("software", "opengl", ...).
  std::string rendererName() const;
  /// The next frame is drawn whole, as after the window was uncovered.
  void redrawWholeView();

  /// Replaces the running scene with the board of `level` and swaps it in; null on failure.
  PlayBoard* openBoard(int level);
  /// One frame of 1/60 s: events, update, and a draw (with present) when `draw` is set.
  void frame(bool draw = true);
  void frames(int n, bool draw = false);

  /// A point of `board`'s own space in view pixels.
  engine::Vec2 toView(const PlayBoard& board, engine::Vec2 layerPoint) const;
  /// Puts a finger down on a point of `board`'s space.
  void down(const PlayBoard& board, engine::Vec2 layerPoint);
  /// Lifts the finger where it is.
  void up(const PlayBoard& board);
  /// Drags a finger through the guide points of `slots` (strides of 4 units, a frame each).
  void dragAlong(PlayBoard& board, const std::vector<int>& slots, bool draw = false);
  /// The same, with `eachFrame` making each frame.
  void dragAlong(PlayBoard& board, const std::vector<int>& slots,
                 const std::function<void()>& eachFrame);
  /// A tap (down, a frame, up) on a view point.
  void tap(engine::Vec2 view);
  /// Runs the window's own frame loop for `seconds` of game time; the process's CPU time over it
  /// as a share of the wall time (100: one core), or a negative number without a window. The
  /// loop runs once per game.
  double runWindowLoop(double seconds);

 private:
  std::string error_;
  std::string dataDir_;
  std::unique_ptr<engine::sdl::Window> window_;
  std::unique_ptr<engine::Application> app_;
  engine::Vec2 finger_;
};

/// The value below which `fraction` (0..1) of `samples` lie (nearest rank).
double percentile(std::vector<double> samples, double fraction);

/// Peak resident memory of this process so far, in bytes.
std::size_t peakResidentBytes();

/// Prints one row of the table: section, measure, engine, raw, ratio, goal, verdict (tabs).
void row(const std::string& section, const std::string& measure, const std::string& engine,
         const std::string& raw = "", const std::string& ratio = "", const std::string& goal = "",
         const std::string& verdict = "");
/// A number with `digits` decimals.
std::string fixed(double value, int digits);

}  // namespace bench

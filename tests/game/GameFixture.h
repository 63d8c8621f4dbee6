// The real game on a fresh stage: the headless device at a chosen screen size, the built assets,
// a writable folder of its own, the recording audio and the trace kept in memory. Touches go in
// as view pixels, time passes in frames of 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GameApplication.h"
#include "HeadlessGame.h"
#include "engine/Node.h"
#include "engine/Stage.h"

class PlayBoard;
class LevelSelect;

namespace game_test {

class GameTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  /// Starts the game on a screen of `width` x `height` pixels, as the platform would.
  void launch(int width = 1024, int height = 768);
  /// Opens the board of `level` in place of the running scene and returns it.
  PlayBoard* openBoard(int level);
  /// Opens the level select on `level`.
  LevelSelect* openLevelSelect(int level);

  /// Advances `n` frames of 1/60 s.
  void frames(int n);
  /// Advances whole frames until at least `seconds` have passed.
  void wait(double seconds);

  /// The root layer of the running scene, when it is a `T`.
  template <class T>
  T* screen() const {
    return harness::screen<T>();
  }
  /// The type name of the running scene's root layer.
  std::string screenType() const;

  /// A point of `node`'s own space in view pixels.
  engine::Vec2 toView(const engine::Node& node, engine::Vec2 local) const;
  /// A point of a sprite's parent space (where its position lives) in view pixels.
  engine::Vec2 toView(const engine::Node& sprite) const;
  /// A finger (0 unless told) goes down, moves, lifts.
  void down(engine::Vec2 view, int finger = 0);
  void move(engine::Vec2 view, int finger = 0);
  void up(engine::Vec2 view, int finger = 0);
  /// Down and up on one point, one frame apart.
  void tap(engine::Vec2 view);
  /// A tap on the centre of `sprite`.
  void tap(const engine::Node& sprite);

  /// Trace lines without their time stamp.
  std::vector<std::string> events() const;
  /// How many trace lines say `event` exactly (without the time stamp).
  int count(const std::string& event) const;
  /// The time stamp of the last trace line saying `event`, or -1.
  double lastTime(const std::string& event) const;
  /// Forgets the trace so far.
  void clearTrace() { trace_.clear(); }

  std::unique_ptr<engine::Application> app_;
  /// The type of the first scene at launch: the title screen.
  std::string titleType_;
  std::filesystem::path root_;
  std::vector<std::string> trace_;
};

}  // namespace game_test

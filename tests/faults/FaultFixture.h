// The real game on a fresh stage, started as the headless launcher starts it but with the
// pieces a fault case breaks chosen by the case: the assets folder, the writable folder, the
// host and the audio. The trace is kept in memory; touches go in as view pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "engine/Application.h"
#include "engine/HostChannel.h"
#include "engine/Node.h"
#include "engine/Stage.h"

class PlayBoard;

namespace faults {

struct Launch {
  std::string assets = FT_ASSETS_DIR;
  /// Empty: a fresh folder under the case's temporary root.
  std::string data;
  int width = 1024;
  int height = 768;
  /// SDL2_mixer on the dummy driver, so sound files are really decoded; else the recording
  /// backend.
  bool decodeSounds = false;
  /// Null: a host answering the exit dialog (no) and share.
  std::unique_ptr<engine::HostChannel> host;
};

class FaultTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  /// Starts the game; false (with a test failure) when it did not start.
  void launch(Launch how = {});
  void frames(int n);
  void wait(double seconds);

  template <class T>
  T* screen() const {
    return harness::screen<T>();
  }
  /// Opens the board of `level` in place of the running scene.
  PlayBoard* openBoard(int level);

  /// A point of `node`'s parent space in view pixels.
  engine::Vec2 toView(const engine::Node& parent, engine::Vec2 local) const;
  /// Down on the centre of `node`, a frame, up.
  void tap(const engine::Node& node);
  /// Drags along a chain of guide points from the first to the goal, one move per frame; with
  /// `points`, only along the first that many points of the chain.
  void traceToGoal(PlayBoard& board, std::size_t points = SIZE_MAX);

  /// How many trace lines say `event` (without the time stamp).
  int count(const std::string& event) const;
  /// True when some log line names `file`.
  bool logNames(const std::string& file) const;
  /// Every log line, for failure messages.
  std::string logLines() const;

  std::filesystem::path root_;
  std::filesystem::path data_;
  std::unique_ptr<engine::Application> app_;
  std::vector<std::string> trace_;
};

/// A copy of the built assets (links, not bytes) under `folder`.
void linkAssets(const std::filesystem::path& folder);

}  // namespace faults

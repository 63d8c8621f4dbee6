// The soak: the real game, set up as the launcher's headless mode sets it up, driven by the
// planner's events at fixed 1/60 s steps as fast as the machine goes, checked after every
// event. Long runs are cut into sessions (a fresh launch each) so that every replay script
// stays within what the launcher plays back.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "Planner.h"
#include "Script.h"
#include "Watch.h"
#include "engine/Application.h"

namespace engine {
class AppLoop;
class RecordingAudio;
}  // namespace engine

namespace monkey {

struct SoakOptions {
  std::uint64_t seed = 1;
  long events = 10000;
  /// The built game assets.
  std::string assets;
  /// On a failure: PREFIX.txt is the replay script, PREFIX.json the scene as the soak saw it.
  std::string failurePrefix = "monkey-failure";
  /// When set, the last session's replay is written here at the end of a good run too, with
  /// FILE.json the scene at its end and FILE.replay.json where the replay dumps its own (the
  /// replay run in FILE's folder).
  std::string record;
  /// The launcher, for the command that replays a failure.
  std::string launcher = "build/footprint-trails";
  /// The soak's own test: every screen is kept alive, a leak its memory rules must catch.
  bool keepScreens = false;
};

class Soak {
 public:
  /// Game time of one session in seconds: 45 minutes of play, within a replay's hour.
  static constexpr double kSessionSeconds = 45 * 60;

  explicit Soak(SoakOptions options);
  ~Soak();
  /// Runs every event; 0 when every invariant held, 1 on the first that broke.
  int run();
  /// Writes the replay of the session so far (on a crash; plain system calls only).
  void writeCrashReplay() const;

 private:
  struct Screen {
    int width;
    int height;
  };
  bool startSession();
  void loadEveryPicture();
  void endSession();
  /// Counts the exit dialogs and shares the game asks the host for, from trace `event`.
  void countHostCall(const std::string& event);
  void handle(const Event& event);
  void stepFrame();
  /// What the launcher needs to play this session's script as the soak played it.
  std::string launcherOptions() const;
  std::string replayCommand() const;
  int fail(const std::string& invariant);
  void writeReplay(const std::string& path, const std::string& dumpFile, bool withDump) const;
  void printTotals(double seconds) const;

  SoakOptions options_;
  Planner planner_;
  Watch watch_;
  Script script_;
  std::string root_;
  std::unique_ptr<engine::Application> app_;
  std::unique_ptr<engine::AppLoop> loop_;
  engine::RecordingAudio* audio_ = nullptr;
  std::deque<std::string> lastLines_;
  int session_ = -1;
  Screen screen_{1024, 768};
  std::uint64_t gameSeed_ = 1;
  long frame_ = 0;
  long totalFrames_ = 0;
  long done_ = 0;
  long sessionFirstEvent_ = 0;
  long exitDialogs_ = 0;
  long shares_ = 0;
  std::string crashPath_;
};

}  // namespace monkey

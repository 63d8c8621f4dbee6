#include "Soak.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "GameApplication.h"
#include "HeadlessGame.h"
#include "engine/AppLoop.h"
#include "engine/HeadlessRunner.h"
#include "engine/RecordingAudio.h"
#include "engine/SceneDump.h"
#include "engine/Stage.h"
#include "engine/TextureCache.h"
#include "engine/posix/PosixStorage.h"

namespace monkey {

namespace {

/// Screens the sessions take in turn: the design size, a narrow one and a double-density one.
constexpr struct {
  int width;
  int height;
} kScreens[] = {{1024, 768}, {1920, 1080}, {2048, 1536}};

/// Trace lines kept for the failure report.
constexpr std::size_t kLastLines = 40;
/// The recording audio keeps every call; it is emptied this often (events).
constexpr long kAudioClearEvents = 2000;
/// The trace lines of the game's two host calls.
constexpr const char* kExitDialogCalled = "host showExitDialog ()V called";
constexpr const char* kShareCalled = "host ShowShareDailog ()V called";

/// A seed of its own for each session's game, spread from the run's seed.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

std::string absolute(const std::string& path) {
  std::error_code ec;
  const auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full.string();
}

}  // namespace

Soak::Soak(SoakOptions options)
    : options_(std::move(options)),
      planner_(options_.seed),
#if defined(__SANITIZE_ADDRESS__)
      watch_(false, options_.keepScreens)
#else
      watch_(true, options_.keepScreens)
#endif
{
  root_ = harness::makeTemporaryFolder("monkey").string();
  crashPath_ = absolute(options_.failurePrefix + ".txt");
  // A picture passed through the gate lands in a pictures folder of the soak's own.
  if (!root_.empty()) {
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ + "/home/.config").c_str(), 1);
  }
}

Soak::~Soak() {
  endSession();
  std::error_code ignored;
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

bool Soak::startSession() {
  endSession();
  ++session_;
  const auto& screen = kScreens[session_ % std::size(kScreens)];
  screen_ = {screen.width, screen.height};
  gameSeed_ = mix(options_.seed + static_cast<std::uint64_t>(session_));
  frame_ = 0;
  sessionFirstEvent_ = done_;
  script_.restart("monkey seed " + std::to_string(options_.seed) + ", session " +
                  std::to_string(session_) + ", from event " + std::to_string(done_ + 1) +
                  "\nlauncher options: " + launcherOptions());
  watch_.startSession(std::to_string(screen_.width) + "x" + std::to_string(screen_.height));

  harness::resetGlobals();

  const std::string data = root_ + "/session-" + std::to_string(session_) + "/";
  engine::Stage& stage = engine::Stage::instance();
  stage.trace().setSink([this](const std::string& line) {
    countHostCall(harness::withoutTime(line));
    lastLines_.push_back(line);
    if (lastLines_.size() > kLastLines) lastLines_.pop_front();
  });
  stage.random().reseed(gameSeed_);
  stage.files().setStorage(engine::posix::createStorage());
  stage.files().setAssetsDirectory(options_.assets);
  stage.files().setWritableDirectory(data);
  stage.files().setSearchPaths({data});
  std::string error;
  if (!harness::useHeadlessScreen(screen_.width, screen_.height, error)) {
    std::fprintf(stderr, "monkey: cannot draw headless: %s\n", error.c_str());
    return false;
  }
  auto audio = std::make_unique<engine::RecordingAudio>();
  audio_ = audio.get();
  stage.audio().setBackend(std::move(audio));
  stage.files().setPictureDensity(harness::pictureDensityFor(screen_.width, screen_.height));
  // The headless launcher's own host, so that its replay (which passes the same --seed) meets
  // the same gates after Share.
  desktop::GameHostSettings host;
  host.headless = true;
  host.gateSeed = gameSeed_;
  stage.setHostChannel(harness::launcherHost(std::move(host)));
  loadEveryPicture();
  app_ = makeApplication();
  if (!app_ || !app_->launched()) {
    std::fprintf(stderr, "monkey: the game did not start\n");
    return false;
  }
  // The headless runner's loop and clock (a tick a frame), so a replay meets the same rules.
  loop_ = std::make_unique<engine::AppLoop>(*app_, engine::HeadlessRunner::kFramesPerSecond, 0);
  return true;
}

// Loading a picture changes nothing the game can see; it only makes the cache full from the
// start, so that memory can be judged over every scene change of the game.
void Soak::loadEveryPicture() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(options_.assets, ec)) {
    if (entry.path().extension() == ".png") {
      engine::Stage::instance().textures().get(entry.path().filename().string());
    }
  }
}

void Soak::countHostCall(const std::string& event) {
  if (event == kExitDialogCalled) ++exitDialogs_;
  if (event == kShareCalled) ++shares_;
}

void Soak::endSession() {
  if (!app_) return;
  loop_.reset();
  engine::Stage::instance().reset();
  app_.reset();
  audio_ = nullptr;
}

void Soak::handle(const Event& event) {
  script_.add(event, frame_);
  switch (event.kind) {
    case Event::Kind::Down:
      loop_->fingerDown(event.view, frame_);
      break;
    case Event::Kind::Move:
      loop_->fingerMoved(event.view, frame_);
      break;
    case Event::Kind::Up:
      loop_->fingerUp(event.view, frame_);
      break;
    case Event::Kind::Back:
      loop_->keyReleased(engine::KeyCode::Back, frame_);
      break;
    case Event::Kind::Background:
      loop_->enterBackground(frame_);
      break;
    case Event::Kind::Foreground:
      loop_->enterForeground(frame_);
      break;
  }
}

// As the headless runner steps: one frame, then a draw only when work waits for it.
void Soak::stepFrame() {
  engine::Stage& stage = engine::Stage::instance();
  const bool loopRan = stage.isLoopRunning();
  loop_->frame(frame_ + 1);
  if (stage.wantsDraw()) stage.draw();
  watch_.frameStepped(loopRan);
  ++frame_;
  ++totalFrames_;
}

int Soak::run() {
  if (root_.empty()) {
    std::fprintf(stderr, "monkey: cannot make a temporary folder\n");
    return 1;
  }
  const auto started = std::chrono::steady_clock::now();
  const long sessionFrames =
      static_cast<long>(kSessionSeconds / engine::HeadlessRunner::kFrameSeconds);
  if (!startSession()) return 1;
  while (done_ < options_.events) {
    if (frame_ >= sessionFrames && !startSession()) return 1;
    for (const Event& event : planner_.next()) {
      if (done_ == options_.events) break;
      handle(event);
      for (int i = 0; i < event.gap; ++i) stepFrame();
      ++done_;
      if (std::string broken = watch_.check(); !broken.empty()) return fail(broken);
      if (done_ % kAudioClearEvents == 0 && audio_) audio_->clear();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!options_.record.empty()) writeReplay(options_.record, options_.record, true);
  printTotals(seconds);
  return 0;
}

std::string Soak::launcherOptions() const {
  return "--headless --window " + std::to_string(screen_.width) + "x" +
         std::to_string(screen_.height) + " --seed " + std::to_string(gameSeed_);
}

std::string Soak::replayCommand() const {
  const std::string folder = std::filesystem::path(crashPath_).parent_path().string();
  return "cd " + folder + " && " + absolute(options_.launcher) + " " + launcherOptions() +
         " --replay " + crashPath_;
}

void Soak::writeReplay(const std::string& path, const std::string& dumpBase, bool withDump) const {
  Script script = script_;
  if (withDump) {
    std::ofstream own(dumpBase + ".json", std::ios::binary | std::ios::trunc);
    own << engine::dumpScene(engine::Stage::instance().runningScene());
    // A replay's outputs are plain names, written in the folder it runs in: the script's.
    script.dumpAndQuit(frame_,
                       std::filesystem::path(dumpBase + ".replay.json").filename().string());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << script.text();
  if (!out) std::fprintf(stderr, "monkey: cannot write %s\n", path.c_str());
}

int Soak::fail(const std::string& invariant) {
  std::printf(
      "monkey: FAILED at event %ld (session %d, event %ld of it, %.3f s of game time): "
      "%s\n",
      done_, session_, done_ - sessionFirstEvent_,
      static_cast<double>(frame_) * engine::HeadlessRunner::kFrameSeconds, invariant.c_str());
  std::printf("monkey: seed %llu\n", static_cast<unsigned long long>(options_.seed));
  script_.comment("broken: " + invariant);
  writeReplay(options_.failurePrefix + ".txt", options_.failurePrefix, true);
  std::printf("monkey: replay written to %s (the scene as the soak saw it: %s.json)\n",
              crashPath_.c_str(), options_.failurePrefix.c_str());
  std::printf("monkey: to reproduce: %s\n", replayCommand().c_str());
  std::printf("monkey: last trace lines:\n");
  for (const auto& line : lastLines_) std::printf("  %s\n", line.c_str());
  return 1;
}

void Soak::writeCrashReplay() const {
  // Called while the process dies: nothing that allocates or locks.
  const int fd = ::open(crashPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const std::string& text = script_.text();
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const char* lines[] = {"monkey: crashed; the replay up to the last event is in ",
                         crashPath_.c_str(), "\n"};
  for (const char* line : lines) {
    if (::write(STDOUT_FILENO, line, std::char_traits<char>::length(line)) < 0) return;
  }
}

void Soak::printTotals(double seconds) const {
  const Tally& tally = watch_.tally();
  std::printf(
      "monkey: %ld events in %.2f s (%.0f events/s), %ld frames (%.1f min of game time) "
      "in %d sessions\n",
      done_, seconds, seconds > 0 ? static_cast<double>(done_) / seconds : 0.0, totalFrames_,
      static_cast<double>(totalFrames_) * engine::HeadlessRunner::kFrameSeconds / 60.0,
      session_ + 1);
  std::printf("monkey: %ld scene changes:", tally.sceneChanges);
  for (const auto& [type, count] : tally.screens) std::printf(" %s %ld", type.c_str(), count);
  std::printf(
      "; %ld levels completed (3 stars %d, 2 stars %d, 1 star %d); %ld exit dialogs, "
      "%ld shares\n",
      tally.levelsCompleted, tally.ratings[3], tally.ratings[2], tally.ratings[1], exitDialogs_,
      shares_);
  std::printf("monkey: per level 1 to 10, boards opened:");
  for (int level = 1; level <= kLevelCount; ++level) std::printf(" %ld", tally.boards[level]);
  std::printf("; highest newest footprint:");
  for (int level = 1; level <= kLevelCount; ++level) std::printf(" %d", tally.highestStep[level]);
  std::printf("\n");
  if (!watch_.followsMemory()) {
    std::printf(
        "monkey: resident memory not followed (the sanitizer owns the heap; its leak "
        "checker runs at exit)\n");
  }
  for (const MemoryTrend* trend : watch_.trends()) {
    std::printf(
        "monkey: %ld windows of %d scene changes judged, the largest growth over a "
        "warm-up: %s\n",
        trend->judgedWindows(), MemoryTrend::kWindowChanges, trend->growthText().c_str());
  }
}

}  // namespace monkey

#include "FaultFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "GameApplication.h"
#include "Globals.h"
#include "LevelDef.h"
#include "PlayBoard.h"
#include "engine/RecordingAudio.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace faults {

namespace fs = std::filesystem;

namespace {

/// The guide points of the shortest trail from slot 1 to the goal.
std::vector<engine::Vec2> pathToGoal(int level) {
  std::map<int, engine::Vec2> points;
  for (const GuidePoint& p : levelDef(level)->guidePoints) points[p.slot] = {p.x, p.y};
  std::vector<engine::Vec2> path;
  for (int slot : shortestTrail(level, levelDef(level)->goalSlot)) path.push_back(points[slot]);
  return path;
}

}  // namespace

void linkAssets(const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& entry : fs::recursive_directory_iterator(FT_ASSETS_DIR)) {
    const fs::path relative = fs::relative(entry.path(), FT_ASSETS_DIR);
    if (entry.is_directory()) {
      fs::create_directories(folder / relative);
    } else {
      fs::create_symlink(entry.path(), folder / relative);
    }
  }
}

void FaultTest::SetUp() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  root_ = harness::makeTemporaryFolder("fault-test");
  ASSERT_FALSE(root_.empty());
  engine::Stage::instance().reset();
  harness::resetGlobals();
}

void FaultTest::TearDown() {
  engine::Stage::instance().reset();
  app_.reset();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void FaultTest::launch(Launch how) {
  engine::Stage& stage = engine::Stage::instance();
  stage.trace().setSink([this](const std::string& line) { trace_.push_back(line); });
  data_ = how.data.empty() ? root_ / "data" : fs::path(how.data);
  const std::string data = data_.string() + "/";
  stage.files().setStorage(engine::posix::createStorage());
  stage.files().setAssetsDirectory(how.assets);
  stage.files().setWritableDirectory(data);
  stage.files().setSearchPaths({data});
  std::string error;
  ASSERT_TRUE(harness::useHeadlessScreen(how.width, how.height, error)) << error;
  if (how.decodeSounds) {
    auto mixer = engine::sdl::createMixerAudio(error);
    ASSERT_TRUE(mixer) << error;
    stage.audio().setBackend(std::move(mixer));
  } else {
    stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
  }
  stage.files().setPictureDensity(harness::pictureDensityFor(how.width, how.height));
  if (!how.host) how.host = harness::answeringHost([] {}, [] {});
  stage.setHostChannel(std::move(how.host));
  app_ = makeApplication();
  ASSERT_TRUE(app_->launched());
}

void FaultTest::frames(int n) {
  harness::frames(n);
}

void FaultTest::wait(double seconds) {
  harness::wait(seconds);
}

PlayBoard* FaultTest::openBoard(int level) {
  currentLevel = level;
  engine::Stage::instance().replaceScene(PlayBoard::createScene());
  frames(1);
  return screen<PlayBoard>();
}

engine::Vec2 FaultTest::toView(const engine::Node& parent, engine::Vec2 local) const {
  return harness::toView(parent, local);
}

void FaultTest::tap(const engine::Node& node) {
  const engine::Vec2 view = harness::viewCentre(node);
  engine::Stage::instance().touchBegan(view);
  frames(1);
  engine::Stage::instance().touchEnded(view);
}

void FaultTest::traceToGoal(PlayBoard& board, std::size_t points) {
  std::vector<engine::Vec2> path = pathToGoal(currentLevel);
  ASSERT_FALSE(path.empty());
  path.resize(std::min(points, path.size()));
  engine::Stage& stage = engine::Stage::instance();
  engine::Vec2 at = path.front();
  stage.touchBegan(toView(board, at));
  for (std::size_t k = 1; k < path.size() && !board.levelComplete; ++k) {
    const engine::Vec2 from = at;
    const int steps = std::max(1, static_cast<int>(std::ceil(from.distance(path[k]) / 4.0f)));
    for (int s = 1; s <= steps && !board.levelComplete; ++s) {
      at = from + (path[k] - from) * (static_cast<float>(s) / steps);
      stage.touchMoved(toView(board, at));
      frames(1);
    }
  }
  stage.touchEnded(toView(board, at));
}

int FaultTest::count(const std::string& event) const {
  return harness::countEvent(trace_, event);
}

bool FaultTest::logNames(const std::string& file) const {
  return std::any_of(trace_.begin(), trace_.end(), [&](const std::string& line) {
    const auto words = line.find(' ') + 1;
    return line.compare(words, 4, "log ") == 0 && line.find(file, words) != std::string::npos;
  });
}

std::string FaultTest::logLines() const {
  std::string out;
  for (const auto& line : trace_) {
    if (line.find(" log ") != std::string::npos) out += line + "\n";
  }
  return out;
}

}  // namespace faults

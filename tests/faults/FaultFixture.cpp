#include "FaultFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "DesktopHost.h"
#include "GameApplication.h"
#include "Globals.h"
#include "HostClasses.h"
#include "LevelTables.h"
#include "PlayArea1.h"
#include "engine/RecordingAudio.h"
#include "engine/sdl/SdlBackend.h"

namespace faults {

namespace fs = std::filesystem;

namespace {

/// The guide points of the shortest trail from slot 1 to the goal.
std::vector<engine::Vec2> pathToGoal(int level) {
  std::map<int, engine::Vec2> points;
  for (const GuidePoint& p : guidePointsOfLevel(level)) points[p.slot] = {p.x, p.y};
  std::vector<engine::Vec2> path;
  for (int slot : shortestTrail(level, kStepCounts[level - 1])) path.push_back(points[slot]);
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
  std::string pattern = (fs::temp_directory_path() / "fault-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  engine::Stage::instance().reset();
  Current_level = 1;
  isIphone5 = false;
  iphone5_Pos = 0;
  isSoundOnOff = false;
  isMusicOnOff = false;
  is_star = 0;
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
  stage.files().setAssetsDirectory(how.assets);
  stage.files().setWritableDirectory(data);
  stage.files().setSearchPaths({data});
  std::string error;
  auto device = engine::sdl::createHeadlessDevice(how.width, how.height, error);
  ASSERT_TRUE(device) << error;
  stage.setRenderDevice(std::move(device));
  stage.setFrameSize({static_cast<float>(how.width), static_cast<float>(how.height)});
  if (how.decodeSounds) {
    auto mixer = engine::sdl::createMixerAudio(error);
    ASSERT_TRUE(mixer) << error;
    stage.audio().setBackend(std::move(mixer));
  } else {
    stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
  }
  const float scale = std::max(how.width / 1024.0f, how.height / 768.0f);
  stage.files().setPictureDensity(scale > 1.25f ? 2.0f : 1.0f);
  if (!how.host) {
    auto host = std::make_unique<desktop::DesktopHost>();
    host->addVoid(kHostActivityClass, "showExitDialog", "()V", [] {});
    host->addVoid(kHostActivityClass, "ShowShareDailog", "()V", [] {});
    how.host = std::move(host);
  }
  stage.setHostChannel(std::move(how.host));
  app_ = makeApplication();
  ASSERT_TRUE(app_->launched());
}

void FaultTest::frames(int n) {
  engine::Stage& stage = engine::Stage::instance();
  for (int i = 0; i < n; ++i) {
    stage.step(1.0f / 60.0f);
    if (stage.wantsDraw()) stage.draw();
  }
}

void FaultTest::wait(double seconds) {
  frames(static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)));
}

PlayArea1* FaultTest::openBoard(int level) {
  Current_level = level;
  engine::Stage::instance().replaceScene(PlayArea1::createScene());
  frames(1);
  return screen<PlayArea1>();
}

engine::Vec2 FaultTest::toView(const engine::Node& parent, engine::Vec2 local) const {
  const engine::Stage& stage = engine::Stage::instance();
  const engine::Vec2 design = parent.convertToWorldSpace(local);
  return {design.x * stage.scaleX(), stage.frameSize().height - design.y * stage.scaleY()};
}

void FaultTest::tap(const engine::Node& node) {
  const engine::Rect box = node.boundingBox();
  const engine::Vec2 centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
  const engine::Vec2 view = toView(*node.parent(), centre);
  engine::Stage::instance().touchBegan(view);
  frames(1);
  engine::Stage::instance().touchEnded(view);
}

void FaultTest::traceToGoal(PlayArea1& board, std::size_t points) {
  std::vector<engine::Vec2> path = pathToGoal(Current_level);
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
  return static_cast<int>(std::count_if(trace_.begin(), trace_.end(), [&](const std::string& l) {
    return l.substr(l.find(' ') + 1) == event;
  }));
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

#include "BenchGame.h"

#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GameApplication.h"
#include "Globals.h"
#include "LaunchPlan.h"
#include "LevelDef.h"
#include "PlayBoard.h"
#include "SdlCallLog.h"
#include "SdlRenderDevice.h"
#include "engine/RecordingAudio.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"

namespace bench {

namespace {
constexpr float kStride = 4.0f;
}  // namespace

BenchGame::BenchGame(Output output, engine::Size view) {
  const int width = static_cast<int>(view.width);
  const int height = static_cast<int>(view.height);
  engine::Stage& stage = engine::Stage::instance();
  stage.reset();
  std::string pattern = (std::filesystem::temp_directory_path() / "ft-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error_ = "cannot make a data folder";
    return;
  }
  dataDir_ = pattern + "/";
  stage.files().setStorage(engine::posix::createStorage());
  stage.files().setAssetsDirectory(FT_ASSETS_DIR);
  stage.files().setWritableDirectory(dataDir_);
  if (output == Output::Headless) {
    auto device = engine::sdl::createHeadlessDevice(width, height, error_);
    if (!device) return;
    stage.setRenderDevice(std::move(device));
    stage.view().setFrameSize(view);
  } else {
    engine::sdl::WindowOptions options;
    options.width = width;
    options.height = height;
    window_ = engine::sdl::Window::open(options, error_);
    if (!window_) return;
  }
  // The pictures the launcher would pick for this view.
  stage.files().setPictureDensity(desktop::pictureDensityFor(stage.view().frameSize()));
  stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
  currentLevel = 1;
  isNarrowScreen = false;
  narrowScreenOffset = 0;
  app_ = makeApplication();
  if (!app_->launched()) error_ = "the game did not start";
}

BenchGame::~BenchGame() {
  engine::Stage::instance().reset();
  window_.reset();
  app_.reset();
  std::error_code ignored;
  if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ignored);
}

std::string BenchGame::rendererName() const {
  auto* device =
      dynamic_cast<engine::sdl::SdlRenderDevice*>(engine::Stage::instance().renderDevice());
  SDL_RendererInfo info{};
  if (!device || SDL_GetRendererInfo(device->context().renderer, &info) != 0) return "none";
  return info.name;
}

void BenchGame::redrawWholeView() {
  if (auto* device =
          dynamic_cast<engine::sdl::SdlRenderDevice*>(engine::Stage::instance().renderDevice())) {
    device->redrawWholeView();
  }
}

PlayBoard* BenchGame::openBoard(int level) {
  currentLevel = level;
  engine::Stage& stage = engine::Stage::instance();
  stage.replaceScene(PlayBoard::createScene());
  stage.step(1.0f / 60.0f);
  engine::Scene* scene = stage.runningScene();
  if (!scene || scene->children().empty()) return nullptr;
  return dynamic_cast<PlayBoard*>(scene->children().front().get());
}

void BenchGame::frame(bool draw) {
  if (window_) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
  }
  engine::Stage& stage = engine::Stage::instance();
  stage.step(1.0f / 60.0f);
  if (draw || stage.wantsDraw()) stage.draw();
}

void BenchGame::frames(int n, bool draw) {
  for (int i = 0; i < n; ++i) frame(draw);
}

engine::Vec2 BenchGame::toView(const PlayBoard& board, engine::Vec2 layerPoint) const {
  const engine::Stage& stage = engine::Stage::instance();
  const engine::Vec2 design = board.convertToWorldSpace(layerPoint);
  return {design.x * stage.view().scaleX(),
          stage.view().frameSize().height - design.y * stage.view().scaleY()};
}

void BenchGame::down(const PlayBoard& board, engine::Vec2 layerPoint) {
  finger_ = layerPoint;
  engine::Stage::instance().touchBegan(toView(board, layerPoint));
}

void BenchGame::up(const PlayBoard& board) {
  engine::Stage::instance().touchEnded(toView(board, finger_));
}

void BenchGame::dragAlong(PlayBoard& board, const std::vector<int>& slots, bool draw) {
  dragAlong(board, slots, [this, draw] { frame(draw); });
}

void BenchGame::dragAlong(PlayBoard& board, const std::vector<int>& slots,
                          const std::function<void()>& eachFrame) {
  engine::Stage& stage = engine::Stage::instance();
  for (int slot : slots) {
    const engine::Vec2 to = board.guideSteps[slot]->position();
    const engine::Vec2 from = finger_;
    const int steps = std::max(1, static_cast<int>(std::ceil(from.distance(to) / kStride)));
    for (int s = 1; s <= steps; ++s) {
      finger_ = from + (to - from) * (static_cast<float>(s) / steps);
      stage.touchMoved(toView(board, finger_));
      eachFrame();
    }
  }
}

double BenchGame::runWindowLoop(double seconds) {
  engine::Scene* scene = engine::Stage::instance().runningScene();
  if (!window_ || !scene) return -1;
  scene->scheduleOnce([this](float) { window_->requestQuit(); }, static_cast<float>(seconds),
                      "bench quit");
  const std::int64_t cpu0 = processCpuNanos();
  const std::int64_t wall0 = wallNanos();
  window_->run(*app_);
  const double cpu = static_cast<double>(processCpuNanos() - cpu0);
  return 100.0 * cpu / static_cast<double>(wallNanos() - wall0);
}

void BenchGame::tap(engine::Vec2 view) {
  engine::Stage& stage = engine::Stage::instance();
  stage.touchBegan(view);
  frame(false);
  stage.touchEnded(view);
}

double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * samples.size()));
  return samples[std::min(samples.size() - 1, rank == 0 ? 0 : rank - 1)];
}

std::size_t peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

void row(const std::string& section, const std::string& measure, const std::string& engine,
         const std::string& raw, const std::string& ratio, const std::string& goal,
         const std::string& verdict) {
  std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\n", section.c_str(), measure.c_str(), engine.c_str(),
              raw.empty() ? "-" : raw.c_str(), ratio.empty() ? "-" : ratio.c_str(),
              goal.empty() ? "-" : goal.c_str(), verdict.empty() ? "-" : verdict.c_str());
  std::fflush(stdout);
}

std::string fixed(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

}  // namespace bench

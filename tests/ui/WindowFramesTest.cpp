// The real game in a window on the software renderer, which draws again only what changed and
// draws pictures from copies at their size in the view: every frame of a play-through (the title
// swaying, a board with its markers pulsing, a trail traced to the goal, the popup) must come out
// exactly as the same frame drawn whole, at view sizes that scale the 1x and the 2x pictures.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GameApplication.h"
#include "Globals.h"
#include "HeadlessGame.h"
#include "LevelCompletePopup.h"
#include "LevelDef.h"
#include "PlayBoard.h"
#include "SdlRenderDevice.h"
#include "engine/HeadlessRunner.h"
#include "engine/RecordingAudio.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

constexpr int kLevel = 1;
constexpr float kStride = 6.0f;

struct ViewCase {
  const char* name;
  int width, height;
};
void PrintTo(const ViewCase& c, std::ostream* os) {
  *os << c.name;
}
// 0.78 times the design with the 1x pictures; 1.27 x 0.78 with the 2x ones (squeezed).
const ViewCase kViews[] = {{"1x pictures shrunk", 800, 600}, {"2x pictures squeezed", 1300, 600}};

// The game launched in a window of the case's size, as the launcher sets it up.
class WindowGame {
 public:
  WindowGame(const ViewCase& view, const std::filesystem::path& data) {
    engine::Stage& stage = engine::Stage::instance();
    stage.reset();
    harness::resetGlobals();
    std::string error;
    window_ = engine::sdl::Window::open({view.width, view.height, false, "test"}, error);
    if (!window_) {
      ADD_FAILURE() << error;
      return;
    }
    device_ = dynamic_cast<engine::sdl::SdlRenderDevice*>(stage.renderDevice());
    stage.files().setStorage(engine::posix::createStorage());
    stage.files().setAssetsDirectory(FT_ASSETS_DIR);
    stage.files().setWritableDirectory(data.string() + "/");
    stage.files().setPictureDensity(harness::pictureDensityFor(view.width, view.height));
    stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
    app_ = makeApplication();
    if (!device_ || !app_->launched()) ADD_FAILURE() << "the game did not start in a window";
  }
  ~WindowGame() {
    engine::Stage::instance().reset();
    app_.reset();
    window_.reset();
  }
  bool ok() const { return device_ && app_; }
  engine::sdl::SdlRenderDevice& device() { return *device_; }

 private:
  std::unique_ptr<engine::sdl::Window> window_;
  engine::sdl::SdlRenderDevice* device_ = nullptr;
  std::unique_ptr<engine::Application> app_;
};

// One frame of 1/60 s drawn into the window (whole when `whole`), and its pixels' hash.
std::size_t frame(engine::sdl::SdlRenderDevice& device, bool whole) {
  engine::Stage& stage = engine::Stage::instance();
  stage.step(static_cast<float>(engine::HeadlessRunner::kFrameSeconds));
  if (whole) device.redrawWholeView();
  stage.draw();
  const engine::PixelImage pixels = device.readViewPixels();
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(pixels.rgba.data()), pixels.rgba.size()));
}

bool showsPopup(const PlayBoard& board) {
  for (const auto& child : board.children()) {
    if (dynamic_cast<const LevelCompletePopup*>(child.get())) return true;
  }
  return false;
}

struct Frame {
  std::string phase;
  std::size_t hash;
};

// Plays the title, then a board traced to its goal and the popup, noting every frame.
std::vector<Frame> playThrough(const ViewCase& view, const std::filesystem::path& data,
                               bool whole) {
  WindowGame game(view, data);
  std::vector<Frame> frames;
  if (!game.ok()) return frames;
  const auto run = [&](const std::string& phase, int count) {
    for (int i = 0; i < count; ++i) frames.push_back({phase, frame(game.device(), whole)});
  };
  run("title", 120);
  currentLevel = kLevel;
  engine::Stage::instance().replaceScene(PlayBoard::createScene());
  run("board", 60);
  auto* board = harness::screen<PlayBoard>();
  if (!board) {
    ADD_FAILURE() << "no board";
    return frames;
  }
  const std::vector<int> path = shortestTrail(kLevel, levelDef(kLevel)->goalSlot);
  engine::Vec2 finger = board->guideSteps[path.front()]->position();
  engine::Stage& stage = engine::Stage::instance();
  stage.touchBegan(harness::toView(*board, finger));
  for (std::size_t i = 1; i < path.size(); ++i) {
    const engine::Vec2 to = board->guideSteps[path[i]]->position();
    const engine::Vec2 from = finger;
    const int steps = std::max(1, static_cast<int>(std::ceil(from.distance(to) / kStride)));
    for (int s = 1; s <= steps; ++s) {
      finger = from + (to - from) * (static_cast<float>(s) / steps);
      stage.touchMoved(harness::toView(*board, finger));
      run("tracing", 1);
    }
  }
  stage.touchEnded(harness::toView(*board, finger));
  EXPECT_TRUE(board->levelComplete);
  // The goal effect, the popup coming in 3 s later, its stars and their sparkles.
  run("goal and popup", 330);
  EXPECT_TRUE(showsPopup(*board));
  return frames;
}

class WindowFrames : public ::testing::TestWithParam<ViewCase> {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    data_ = harness::makeTemporaryFolder("window-frames");
    ASSERT_FALSE(data_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(data_, ignored);
  }
  std::filesystem::path data_;
};

TEST_P(WindowFrames, EveryFrameOfAPlayThroughComesOutAsTheSameFrameDrawnWhole) {
  const std::vector<Frame> byChanges = playThrough(GetParam(), data_ / "a", false);
  const std::vector<Frame> whole = playThrough(GetParam(), data_ / "b", true);
  ASSERT_EQ(byChanges.size(), whole.size());
  ASSERT_FALSE(whole.empty());
  int differing = 0;
  for (std::size_t f = 0; f < whole.size(); ++f) {
    if (byChanges[f].hash == whole[f].hash) continue;
    if (++differing <= 5) ADD_FAILURE() << "frame " << f << " (" << whole[f].phase << ") differs";
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, WindowFrames, ::testing::ValuesIn(kViews), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (c == ' ') c = '_';
  }
  return name;
});

}  // namespace

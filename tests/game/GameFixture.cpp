#include "GameFixture.h"

#include <cmath>
#include <cstdlib>

#include "Globals.h"
#include "LevelScreen.h"
#include "PlayArea1.h"
#include "engine/RecordingAudio.h"
#include "engine/sdl/SdlBackend.h"

namespace game_test {

void GameTest::SetUp() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string pattern = (std::filesystem::temp_directory_path() / "game-test-XXXXXX").string();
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

void GameTest::TearDown() {
  engine::Stage::instance().reset();
  app_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void GameTest::launch(int width, int height) {
  engine::Stage& stage = engine::Stage::instance();
  std::string error;
  auto device = engine::sdl::createHeadlessDevice(width, height, error);
  ASSERT_TRUE(device) << error;
  stage.setRenderDevice(std::move(device));
  stage.setFrameSize({static_cast<float>(width), static_cast<float>(height)});
  stage.files().setAssetsDirectory(FT_ASSETS_DIR);
  stage.files().setWritableDirectory((root_ / "data").string() + "/");
  stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
  stage.trace().setSink([this](const std::string& line) { trace_.push_back(line); });
  app_ = makeApplication();
  ASSERT_TRUE(app_->launched());
  titleType_ = screenType();
}

PlayArea1* GameTest::openBoard(int level) {
  Current_level = level;
  engine::Stage::instance().replaceScene(PlayArea1::createScene());
  frames(1);
  return screen<PlayArea1>();
}

LevelScreen* GameTest::openLevelSelect(int level) {
  Current_level = level;
  engine::Stage::instance().replaceScene(LevelScreen::createScene());
  frames(1);
  return screen<LevelScreen>();
}

void GameTest::frames(int n) {
  engine::Stage& stage = engine::Stage::instance();
  for (int i = 0; i < n; ++i) {
    stage.step(1.0f / 60.0f);
    if (stage.wantsDraw()) stage.draw();
  }
}

void GameTest::wait(double seconds) {
  frames(static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)));
}

std::string GameTest::screenType() const {
  engine::Scene* scene = engine::Stage::instance().runningScene();
  if (!scene || scene->children().empty()) return "";
  return scene->children().front()->typeName();
}

engine::Vec2 GameTest::toView(const engine::Node& node, engine::Vec2 local) const {
  const engine::Stage& stage = engine::Stage::instance();
  const engine::Vec2 design = node.convertToWorldSpace(local);
  return {design.x * stage.scaleX(), stage.frameSize().height - design.y * stage.scaleY()};
}

engine::Vec2 GameTest::toView(const engine::Node& sprite) const {
  return toView(*sprite.parent(), sprite.position());
}

void GameTest::down(engine::Vec2 view) {
  engine::Stage::instance().touchBegan(view);
}

void GameTest::move(engine::Vec2 view) {
  engine::Stage::instance().touchMoved(view);
}

void GameTest::up(engine::Vec2 view) {
  engine::Stage::instance().touchEnded(view);
}

void GameTest::tap(engine::Vec2 view) {
  down(view);
  frames(1);
  up(view);
}

void GameTest::tap(const engine::Node& sprite) {
  tap(toView(sprite));
}

std::vector<std::string> GameTest::events() const {
  std::vector<std::string> out;
  for (const auto& line : trace_) out.push_back(line.substr(line.find(' ') + 1));
  return out;
}

int GameTest::count(const std::string& event) const {
  int n = 0;
  for (const auto& e : events()) n += e == event ? 1 : 0;
  return n;
}

double GameTest::lastTime(const std::string& event) const {
  double time = -1;
  for (const auto& line : trace_) {
    const auto space = line.find(' ');
    if (line.substr(space + 1) == event) time = std::stod(line.substr(0, space));
  }
  return time;
}

}  // namespace game_test

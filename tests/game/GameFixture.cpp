#include "GameFixture.h"

#include <cstdlib>

#include "Globals.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "engine/RecordingAudio.h"
#include "engine/posix/PosixStorage.h"

namespace game_test {

void GameTest::SetUp() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  root_ = harness::makeTemporaryFolder("game-test");
  ASSERT_FALSE(root_.empty());
  engine::Stage::instance().reset();
  harness::resetGlobals();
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
  ASSERT_TRUE(harness::useHeadlessScreen(width, height, error)) << error;
  stage.files().setStorage(engine::posix::createStorage());
  stage.files().setAssetsDirectory(FT_ASSETS_DIR);
  stage.files().setWritableDirectory((root_ / "data").string() + "/");
  stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
  stage.trace().setSink([this](const std::string& line) { trace_.push_back(line); });
  app_ = makeApplication();
  ASSERT_TRUE(app_->launched());
  titleType_ = screenType();
}

PlayBoard* GameTest::openBoard(int level) {
  currentLevel = level;
  engine::Stage::instance().replaceScene(PlayBoard::createScene());
  frames(1);
  return screen<PlayBoard>();
}

LevelSelect* GameTest::openLevelSelect(int level) {
  currentLevel = level;
  engine::Stage::instance().replaceScene(LevelSelect::createScene());
  frames(1);
  return screen<LevelSelect>();
}

void GameTest::frames(int n) {
  harness::frames(n);
}

void GameTest::wait(double seconds) {
  harness::wait(seconds);
}

std::string GameTest::screenType() const {
  const engine::Node* root = harness::rootLayer();
  return root ? root->typeName() : "";
}

engine::Vec2 GameTest::toView(const engine::Node& node, engine::Vec2 local) const {
  return harness::toView(node, local);
}

engine::Vec2 GameTest::toView(const engine::Node& sprite) const {
  return toView(*sprite.parent(), sprite.position());
}

void GameTest::down(engine::Vec2 view, int finger) {
  engine::Stage::instance().touchBegan(view, finger);
}

void GameTest::move(engine::Vec2 view, int finger) {
  engine::Stage::instance().touchMoved(view, finger);
}

void GameTest::up(engine::Vec2 view, int finger) {
  engine::Stage::instance().touchEnded(view, finger);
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
  for (const auto& line : trace_) out.push_back(harness::withoutTime(line));
  return out;
}

int GameTest::count(const std::string& event) const {
  return harness::countEvent(trace_, event);
}

double GameTest::lastTime(const std::string& event) const {
  double time = -1;
  for (const auto& line : trace_) {
    if (harness::withoutTime(line) == event) time = std::stod(line.substr(0, line.find(' ')));
  }
  return time;
}

}  // namespace game_test

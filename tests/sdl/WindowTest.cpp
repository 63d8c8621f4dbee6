// The desktop window's frame loop on SDL's dummy video driver: mouse as the one finger, Escape
// as Back, background and foreground once per change, quitting, pictures read again from their
// files after a render device reset.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <vector>

#include "TestPictures.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/RenderPicture.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using engine::Vec2;

class RecordingApp : public engine::Application {
 public:
  engine::ApplicationNames names() const override { return {"Recording", "recording"}; }
  bool launched() override { return true; }
  void enteredBackground() override {
    ++backgrounds;
    engine::Stage::instance().stopLoop();
  }
  void enteringForeground() override {
    ++foregrounds;
    engine::Stage::instance().startLoop();
  }
  int backgrounds = 0;
  int foregrounds = 0;
};

class SdlWindowLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    engine::Stage::instance().reset();
    std::string error;
    window_ = engine::sdl::Window::open({200, 150, false, "test"}, error);
    ASSERT_NE(window_, nullptr) << error;
    engine::Stage& stage = engine::Stage::instance();
    stage.view().setDesignSize({200, 150});
    scene_ = engine::Scene::create();
    auto listener = std::make_unique<engine::TouchListener>();
    listener->onBegan = [this](const engine::Touch& t) {
      touches_.push_back({'b', t.viewLocation, t.id});
      return true;
    };
    listener->onMoved = [this](const engine::Touch& t) {
      touches_.push_back({'m', t.viewLocation, t.id});
    };
    listener->onEnded = [this](const engine::Touch& t) {
      touches_.push_back({'e', t.viewLocation, t.id});
    };
    listener->onCancelled = [this](const engine::Touch& t) {
      touches_.push_back({'c', t.viewLocation, t.id});
    };
    listener_ = scene_->addTouchListener(std::move(listener));
    auto keys = std::make_unique<engine::KeyListener>();
    keys->onReleased = [this](engine::KeyCode key) { keys_.push_back(key); };
    scene_->addKeyListener(std::move(keys));
    stage.runWithScene(scene_);
  }
  void TearDown() override {
    window_.reset();
    scene_.reset();
    engine::Stage::instance().reset();
  }

  static void pushMouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.button = button;
      event.button.x = x;
      event.button.y = y;
    }
    SDL_PushEvent(&event);
  }
  /// A touch screen's finger at a fraction of the window's width and height.
  static void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    SDL_PushEvent(&event);
  }
  static void pushKeyUp(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
  }
  static void pushWindow(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    SDL_PushEvent(&event);
  }
  static void pushType(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
  }
  /// Runs the window loop: the view as drawn, then `meanwhile` and a render device reset, then
  /// the view as drawn a few frames later.
  std::pair<engine::PixelImage, engine::PixelImage> viewAroundReset(
      const std::function<void()>& meanwhile) {
    engine::Stage& stage = engine::Stage::instance();
    RecordingApp app;
    engine::PixelImage before, after;
    scene_->scheduleOnce(
        [&](float) {
          before = stage.renderDevice()->readViewPixels();
          meanwhile();
          pushType(SDL_RENDER_DEVICE_RESET);
        },
        0.05f, "reset");
    scene_->scheduleOnce(
        [&](float) {
          after = stage.renderDevice()->readViewPixels();
          window_->requestQuit();
        },
        0.2f, "look");
    EXPECT_EQ(window_->run(app), 0);
    return {before, after};
  }

  struct Seen {
    char what;
    Vec2 where;
    int finger = 0;
  };
  std::unique_ptr<engine::sdl::Window> window_;
  engine::TouchListener* listener_ = nullptr;
  std::shared_ptr<engine::Scene> scene_;
  std::vector<Seen> touches_;
  std::vector<engine::KeyCode> keys_;
};

TEST_F(SdlWindowLoop, OpeningSetsTheFrameSizeAndInstallsTheDevice) {
  engine::Stage& stage = engine::Stage::instance();
  EXPECT_EQ(stage.view().frameSize(), (engine::Size{200, 150}));
  EXPECT_NE(stage.renderDevice(), nullptr);
  window_.reset();
  EXPECT_EQ(stage.renderDevice(), nullptr) << "a closed window leaves no device drawing into it";
}

TEST(SdlWindow, FullscreenViewIsTheWholeDisplay) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  engine::Stage& stage = engine::Stage::instance();
  stage.reset();
  std::string error;
  auto window = engine::sdl::Window::open({640, 480, true, "test"}, error);
  ASSERT_NE(window, nullptr) << error;
  SDL_DisplayMode display;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &display), 0) << SDL_GetError();
  EXPECT_EQ(stage.view().frameSize(), (engine::Size{float(display.w), float(display.h)}));
  window.reset();
  stage.reset();
}

TEST_F(SdlWindowLoop, MouseIsTheOneFingerAndEscapeIsBack) {
  RecordingApp app;
  pushMouse(SDL_MOUSEMOTION, 1, 1);  // no finger down yet
  pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  pushMouse(SDL_MOUSEBUTTONDOWN, 11, 21, SDL_BUTTON_RIGHT);
  pushType(SDL_FINGERDOWN);
  pushMouse(SDL_MOUSEMOTION, 30, 40);
  pushMouse(SDL_MOUSEBUTTONUP, 50, 60);
  pushMouse(SDL_MOUSEMOTION, 70, 80);  // finger lifted
  pushKeyUp(SDLK_ESCAPE);
  pushKeyUp(SDLK_a);
  pushType(SDL_QUIT);
  EXPECT_EQ(window_->run(app), 0);

  ASSERT_EQ(touches_.size(), 3u);
  EXPECT_EQ(touches_[0].what, 'b');
  EXPECT_EQ(touches_[0].where, (Vec2{10, 20}));
  EXPECT_EQ(touches_[1].what, 'm');
  EXPECT_EQ(touches_[1].where, (Vec2{30, 40}));
  EXPECT_EQ(touches_[2].what, 'e');
  EXPECT_EQ(touches_[2].where, (Vec2{50, 60}));
  EXPECT_EQ(keys_, (std::vector{engine::KeyCode::Back, engine::KeyCode::Other}));
}

TEST_F(SdlWindowLoop, ATouchScreensFingersEachReachTheStageByASmallNumberOfTheirOwn) {
  listener_->setEveryFinger(true);
  RecordingApp app;
  pushFinger(SDL_FINGERDOWN, 7001, 0.5f, 0.5f);
  pushFinger(SDL_FINGERDOWN, 42, 0.25f, 0.2f);
  // The mouse SDL makes up from a touch is that touch, not a finger of its own.
  SDL_Event madeUp{};
  madeUp.type = SDL_MOUSEBUTTONDOWN;
  madeUp.button.which = SDL_TOUCH_MOUSEID;
  madeUp.button.button = SDL_BUTTON_LEFT;
  SDL_PushEvent(&madeUp);
  pushFinger(SDL_FINGERMOTION, 7001, 0.75f, 0.5f);
  pushFinger(SDL_FINGERUP, 7001, 0.75f, 0.5f);
  pushFinger(SDL_FINGERMOTION, 7001, 0.1f, 0.1f);  // lifted
  pushFinger(SDL_FINGERDOWN, 9, 0.5f, 1.0f);       // the lifted finger's number is free again
  pushFinger(SDL_FINGERUP, 42, 0.25f, 0.2f);
  pushFinger(SDL_FINGERUP, 9, 0.5f, 1.0f);
  pushType(SDL_QUIT);
  EXPECT_EQ(window_->run(app), 0);

  const std::vector<std::tuple<char, Vec2, int>> expected = {
      {'b', {100, 75}, 1},  {'b', {50, 30}, 2}, {'m', {150, 75}, 1}, {'e', {150, 75}, 1},
      {'b', {100, 150}, 1}, {'e', {50, 30}, 2}, {'e', {100, 150}, 1}};
  ASSERT_EQ(touches_.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(touches_[i].what, std::get<0>(expected[i])) << i;
    EXPECT_EQ(touches_[i].where, std::get<1>(expected[i])) << i;
    EXPECT_EQ(touches_[i].finger, std::get<2>(expected[i])) << i;
  }
}

TEST_F(SdlWindowLoop, AWindowWidenedAfterLaunchShowsTheViewLetterboxedAndMapsTheMouseThroughIt) {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 300, 150);
  pushWindow(SDL_WINDOWEVENT_SIZE_CHANGED);
  // Bars of 50 points left and right of the 200 x 150 view.
  pushMouse(SDL_MOUSEBUTTONDOWN, 150, 75);
  pushMouse(SDL_MOUSEBUTTONUP, 60, 10);
  pushType(SDL_QUIT);
  RecordingApp app;
  EXPECT_EQ(window_->run(app), 0);
  engine::Stage& stage = engine::Stage::instance();
  EXPECT_EQ(stage.view().frameSize(), (engine::Size{200, 150})) << "the view keeps its launch size";
  EXPECT_EQ(stage.view().outputSize(), (engine::Size{300, 150}));
  ASSERT_EQ(touches_.size(), 2u);
  EXPECT_EQ(touches_[0].where, (Vec2{100, 75}));
  EXPECT_EQ(touches_[1].where, (Vec2{10, 10}));
}

TEST_F(SdlWindowLoop, AViewGivenItsOwnShapeAtLaunchStandsLetterboxedAndTheMouseReachesIt) {
  // The 300 x 150 view in the 200 x 150 window: two thirds of its size, 25 points down.
  engine::Stage::instance().view().setViewSize({300, 150});
  pushMouse(SDL_MOUSEBUTTONDOWN, 100, 75);
  pushMouse(SDL_MOUSEBUTTONUP, 200, 25);
  pushType(SDL_QUIT);
  RecordingApp app;
  EXPECT_EQ(window_->run(app), 0);
  EXPECT_EQ(engine::Stage::instance().view().outputSize(), (engine::Size{200, 150}));
  ASSERT_EQ(touches_.size(), 2u);
  EXPECT_EQ(touches_[0].where, (Vec2{150, 75}));
  EXPECT_EQ(touches_[1].where, (Vec2{300, 0}));
}

TEST_F(SdlWindowLoop, BackgroundAndForegroundOncePerChange) {
  RecordingApp app;
  pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  pushWindow(SDL_WINDOWEVENT_MINIMIZED);
  pushWindow(SDL_WINDOWEVENT_RESTORED);
  pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
  pushMouse(SDL_MOUSEMOTION, 30, 40);
  pushMouse(SDL_MOUSEBUTTONUP, 30, 40);
  pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  pushType(SDL_QUIT);
  EXPECT_EQ(window_->run(app), 0);
  EXPECT_EQ(app.backgrounds, 2);
  EXPECT_EQ(app.foregrounds, 1);
  // The finger that was down when the app went away is cancelled, and its up is no tap.
  ASSERT_EQ(touches_.size(), 2u);
  EXPECT_EQ(touches_[1].what, 'c');
  EXPECT_EQ(touches_[1].where, (Vec2{10, 20}));
}

TEST_F(SdlWindowLoop, MousePositionsScaleToAViewWithMorePixelsThanTheWindow) {
  RecordingApp app;
  // What a high-density screen gives: twice as many view pixels as window points.
  engine::Stage::instance().view().setFrameSize({400, 300});
  pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  pushMouse(SDL_MOUSEMOTION, 100, 75);
  pushMouse(SDL_MOUSEBUTTONUP, 200, 150);
  pushType(SDL_QUIT);
  EXPECT_EQ(window_->run(app), 0);
  ASSERT_EQ(touches_.size(), 3u);
  EXPECT_EQ(touches_[0].where, (Vec2{20, 40}));
  EXPECT_EQ(touches_[1].where, (Vec2{200, 150}));
  EXPECT_EQ(touches_[2].where, (Vec2{400, 300}));
}

TEST_F(SdlWindowLoop, StepsGameTimeAndQuitsWhenAsked) {
  RecordingApp app;
  scene_->scheduleOnce([this](float) { window_->requestQuit(); }, 0.05f, "quit");
  EXPECT_EQ(window_->run(app), 0);
  const double time = engine::Stage::instance().time();
  EXPECT_GE(time, 0.05);
  // Steps are real time, but never more than a tenth of a second each.
  EXPECT_LT(time, 0.05 + 0.1 + 1e-6);
}

TEST_F(SdlWindowLoop, QuitWakesALoopSleepingInTheBackground) {
  RecordingApp app;
  pushWindow(SDL_WINDOWEVENT_MINIMIZED);
  std::thread quitter([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    window_->requestQuit();
  });
  EXPECT_EQ(window_->run(app), 0);
  quitter.join();
  EXPECT_EQ(app.backgrounds, 1);
  EXPECT_FALSE(engine::Stage::instance().isLoopRunning());
}

TEST_F(SdlWindowLoop, ARenderDeviceResetBringsAPictureBackFromItsFileAsItIsThen) {
  const engine::Color4 red{255, 0, 0, 255};
  const engine::Color4 blue{0, 0, 255, 255};
  const std::filesystem::path assets = sdltest::freshFolder("window-reset");
  sdltest::writePng(sdltest::solidImage(200, 150, red), assets / "whole.png");
  engine::Stage& stage = engine::Stage::instance();
  stage.files().setStorage(engine::posix::createStorage());
  stage.files().setAssetsDirectory(assets.string());
  auto picture = engine::Sprite::create("whole.png");
  picture->setAnchorPoint({0, 0});
  scene_->addChild(picture);

  const auto [before, after] = viewAroundReset([&] {
    // The file changes while the renderer holds the picture.
    sdltest::writePng(sdltest::solidImage(200, 150, blue), assets / "whole.png");
  });
  ASSERT_EQ(before.width, 200);
  ASSERT_EQ(after.width, 200);
  EXPECT_EQ(sdltest::pixelAt(before, 100, 75), red);
  // A copy of the pixels kept from before would show red again.
  EXPECT_EQ(sdltest::pixelAt(after, 100, 75), blue);
}

TEST_F(SdlWindowLoop, ARenderDeviceResetBringsAPictureDrawnAtRunTimeBackAsDrawn) {
  const engine::Color4 green{0, 200, 0, 255};
  const engine::PictureDrawing drawing = sdltest::solidDrawing(200, 150, green);
  auto picture = engine::RenderPicture::create(200, 150);
  ASSERT_TRUE(picture && drawing(*picture));
  auto drawn = engine::Sprite::createWithTexture(picture->texture(1.0f, drawing), "drawn");
  ASSERT_TRUE(drawn);
  drawn->setAnchorPoint({0, 0});
  scene_->addChild(drawn);

  const auto [before, after] = viewAroundReset([] {});
  ASSERT_EQ(before.width, 200);
  ASSERT_EQ(after.width, 200);
  EXPECT_EQ(sdltest::pixelAt(before, 100, 75), green);
  // The stand-in's checks would show magenta or white here.
  EXPECT_EQ(sdltest::pixelAt(after, 100, 75), green);
  EXPECT_EQ(sdltest::pixelAt(after, 4, 4), green);
}

}  // namespace

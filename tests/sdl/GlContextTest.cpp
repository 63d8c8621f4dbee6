// A window with a GL renderer on a real display (ctest runs these under xvfb-run): its context
// offers what the application asked for, and a request no context can meet still gets a window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"
// Last: their macros (None, Status) clash with names in the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

class AskingApp : public engine::Application {
 public:
  engine::ApplicationNames names() const override { return {"Asking", "asking"}; }
  explicit AskingApp(engine::ContextAttributes wanted) : wanted_(wanted) {}
  void configureContext(engine::ContextAttributes& attributes) override { attributes = wanted_; }
  bool launched() override { return true; }
  void enteredBackground() override {}
  void enteringForeground() override {}

 private:
  engine::ContextAttributes wanted_;
};

class GlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Stage::instance().reset();
    // Left to itself the window takes the software renderer on a GL driver that draws on the
    // CPU, as the virtual display's does.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    engine::setLogSink([this](const char* line) { logLines_.emplace_back(line); });
  }
  void TearDown() override {
    window_.reset();
    engine::setLogSink({});
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    engine::Stage::instance().reset();
  }

  /// Lets an application ask for `wanted`, then opens a window (`fullscreen` or 200 x 150).
  void openFor(const engine::ContextAttributes& wanted, bool fullscreen = false) {
    AskingApp app(wanted);
    engine::Stage::instance().requestContext(app);
    std::string error;
    window_ = engine::sdl::Window::open({200, 150, fullscreen, "test"}, error);
    ASSERT_NE(window_, nullptr) << error;
  }
  /// The size the X server gives the window holding the current GL context, not SDL's idea.
  static SDL_Point xWindowSize() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes{};
    if (!SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info) ||
        !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) {
      return {0, 0};
    }
    return {attributes.width, attributes.height};
  }
  /// The name of the renderer drawing into the window that holds the current GL context.
  static std::string glRendererName() {
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GL_GetCurrentWindow());
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return "";
    return info.name;
  }
  /// Bits the current context has for `attribute` (SDL asks the driver, not the request).
  static int offered(SDL_GLattr attribute) {
    int bits = 0;
    SDL_GL_GetAttribute(attribute, &bits);
    return bits;
  }
  int linesSaying(const char* text) const {
    return static_cast<int>(std::count_if(logLines_.begin(), logLines_.end(), [text](auto& line) {
      return line.find(text) != std::string::npos;
    }));
  }

  std::unique_ptr<engine::sdl::Window> window_;
  std::vector<std::string> logLines_;
};

TEST_F(GlWindow, TheContextOffersAtLeastWhatTheApplicationAsked) {
  // As the game asks: SDL's own defaults have no alpha and no stencil.
  const engine::ContextAttributes wanted{8, 8, 8, 8, 24, 8};
  openFor(wanted);
  ASSERT_EQ(glRendererName(), "opengl");
  const std::pair<SDL_GLattr, int> sizes[] = {
      {SDL_GL_RED_SIZE, wanted.redBits},     {SDL_GL_GREEN_SIZE, wanted.greenBits},
      {SDL_GL_BLUE_SIZE, wanted.blueBits},   {SDL_GL_ALPHA_SIZE, wanted.alphaBits},
      {SDL_GL_DEPTH_SIZE, wanted.depthBits}, {SDL_GL_STENCIL_SIZE, wanted.stencilBits}};
  for (const auto& [attribute, bits] : sizes) EXPECT_GE(offered(attribute), bits) << attribute;
  EXPECT_EQ(linesSaying("no GL context"), 0);
}

TEST_F(GlWindow, ARequestNoContextMeetsStillOpensTheWindowWithOneLine) {
  openFor({8, 8, 8, 8, 64, 8});
  EXPECT_EQ(glRendererName(), "opengl") << "made with the driver's defaults";
  EXPECT_EQ(linesSaying("Renderer: no GL context offers 8/8/8/8 colour, 64 depth and 8 stencil "
                        "bits; made with the driver's defaults"),
            1);
  EXPECT_EQ(linesSaying("no GL context"), 1);
}

TEST_F(GlWindow, FullscreenTakesTheWholeDisplayWithOrWithoutAWindowManager) {
  openFor({8, 8, 8, 8, 24, 8}, true);
  SDL_DisplayMode display{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &display), 0) << SDL_GetError();
  // A window manager may resize it a moment later; the size settles once its events are in.
  for (int i = 0; i < 20 && xWindowSize().x != display.w; ++i) {
    SDL_PumpEvents();
    SDL_Delay(50);
  }
  const SDL_Point shown = xWindowSize();
  EXPECT_EQ(shown.x, display.w);
  EXPECT_EQ(shown.y, display.h);
  const engine::Size frame = engine::Stage::instance().view().frameSize();
  EXPECT_EQ(frame.width, static_cast<float>(display.w));
  EXPECT_EQ(frame.height, static_cast<float>(display.h));
}

}  // namespace

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "SdlRenderDevice.h"
#include "engine/AppLoop.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "engine/ViewMapping.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

namespace {

// While the loop is stopped it still wakes this often (milliseconds), so a quit signal that SDL
// turned into a pending event is seen promptly.
constexpr int kPausedWakeMs = 50;

// The performance counter as the loop's clock.
AppLoop::Ticks ticksNow() {
  return static_cast<AppLoop::Ticks>(SDL_GetPerformanceCounter());
}

class SdlWindow final : public Window {
 public:
  SdlWindow(std::shared_ptr<SdlContext> context, SdlRenderDevice* device)
      : context_(std::move(context)), device_(device) {
    const Uint32 wake = SDL_RegisterEvents(1);
    wakeEvent_ = wake == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : wake;
  }
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  int run(Application& app) override;
  void requestQuit() override;
  /// Gives the stage the renderer's output size (the view's size until the game launched).
  void updateOutputSize();

 private:
  void handle(const SDL_Event& event, AppLoop& loop);
  void handleWindowEvent(const SDL_WindowEvent& event, AppLoop& loop);
  Vec2 toView(int x, int y) const;
  /// A touch screen's finger event, its position a fraction of the window.
  void handleFinger(const SDL_TouchFingerEvent& event, AppLoop& loop);
  /// The loop's number for an SDL finger: 1 up (0 is the mouse), a lifted finger's number free
  /// again, so numbers stay small; `down` gives a new finger one.
  int fingerNumber(SDL_FingerID finger, bool down);
  /// Handles events as they come until `deadline` or a quit.
  void waitUntil(AppLoop::Ticks deadline, AppLoop& loop);

  std::shared_ptr<SdlContext> context_;
  SdlRenderDevice* device_;
  Uint32 wakeEvent_ = SDL_USEREVENT;
  std::atomic<bool> quit_{false};
  /// The SDL fingers held, at their number less one; a lifted one's place is empty.
  std::vector<std::optional<SDL_FingerID>> fingers_;
};

SdlWindow::~SdlWindow() {
  SDL_HideWindow(context_->window);
  // Textures may keep the renderer alive a little longer, but nothing draws into it any more.
  Stage& stage = Stage::instance();
  if (stage.renderDevice() == device_) stage.setRenderDevice(nullptr);
}

void SdlWindow::updateOutputSize() {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(context_->renderer, &width, &height) == 0 && width > 0 &&
      height > 0) {
    Stage::instance().view().setOutputSize({static_cast<float>(width), static_cast<float>(height)});
  }
}

int SdlWindow::run(Application& app) {
  AppLoop loop(app, static_cast<AppLoop::Ticks>(SDL_GetPerformanceFrequency()), ticksNow());
  while (!quit_) {
    SDL_Event event;
    while (!quit_ && SDL_PollEvent(&event)) handle(event, loop);
    if (quit_) break;
    if (loop.isPaused()) {
      if (SDL_WaitEventTimeout(&event, kPausedWakeMs)) handle(event, loop);
      continue;
    }
    loop.frame(ticksNow());
    Stage::instance().draw();
    waitUntil(loop.nextFrameAt(), loop);
  }
  return 0;
}

void SdlWindow::waitUntil(AppLoop::Ticks deadline, AppLoop& loop) {
  const auto frequency = static_cast<AppLoop::Ticks>(SDL_GetPerformanceFrequency());
  while (!quit_) {
    const AppLoop::Ticks now = ticksNow();
    if (now >= deadline) return;
    const auto milliseconds = static_cast<int>((deadline - now) * 1000 / frequency);
    if (milliseconds <= 0) return;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds)) handle(event, loop);
  }
}

void SdlWindow::requestQuit() {
  quit_ = true;
  // Wakes a loop that sleeps on events while the frame loop is stopped.
  SDL_Event wake{};
  wake.type = wakeEvent_;
  SDL_PushEvent(&wake);
}

Vec2 SdlWindow::toView(int x, int y) const {
  // Mouse positions come in window units; the view may have more pixels (HiDPI).
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(context_->window, &windowWidth, &windowHeight);
  const ViewMapping mapping = Stage::instance().view().pointerMapping(
      {static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
  return mapping.toView({static_cast<float>(x), static_cast<float>(y)});
}

void SdlWindow::handle(const SDL_Event& event, AppLoop& loop) {
  switch (event.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    // A touch screen's fingers come as finger events; the mouse SDL makes up from them is no
    // second finger.
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
        loop.fingerDown(toView(event.button.x, event.button.y), ticksNow());
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID) {
        loop.fingerMoved(toView(event.motion.x, event.motion.y), ticksNow());
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      handleFinger(event.tfinger, loop);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
        loop.fingerUp(toView(event.button.x, event.button.y), ticksNow());
      }
      break;
    case SDL_KEYUP: {
      const SDL_Keycode key = event.key.keysym.sym;
      loop.keyReleased(key == SDLK_ESCAPE || key == SDLK_AC_BACK ? KeyCode::Back : KeyCode::Other,
                       ticksNow());
      break;
    }
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window, loop);
      break;
    case SDL_APP_DIDENTERBACKGROUND:
      loop.enterBackground(ticksNow());
      break;
    case SDL_APP_WILLENTERFOREGROUND:
      loop.enterForeground(ticksNow());
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // Some renderers drop their textures (a lost graphics device): pictures come back from
      // their files as they are drawn.
      device_->picturesLost();
      break;
    default:
      break;
  }
}

void SdlWindow::handleFinger(const SDL_TouchFingerEvent& event, AppLoop& loop) {
  int windowWidth = 0;
  int windowHeight = 0;
  SDL_GetWindowSize(context_->window, &windowWidth, &windowHeight);
  const ViewMapping mapping = Stage::instance().view().pointerMapping(
      {static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
  const Vec2 at = mapping.toView(
      {event.x * static_cast<float>(windowWidth), event.y * static_cast<float>(windowHeight)});
  const int finger = fingerNumber(event.fingerId, event.type == SDL_FINGERDOWN);
  if (finger == 0) return;
  if (event.type == SDL_FINGERDOWN) {
    loop.fingerDown(at, ticksNow(), finger);
  } else if (event.type == SDL_FINGERMOTION) {
    loop.fingerMoved(at, ticksNow(), finger);
  } else {
    fingers_[static_cast<std::size_t>(finger - 1)].reset();
    loop.fingerUp(at, ticksNow(), finger);
  }
}

int SdlWindow::fingerNumber(SDL_FingerID finger, bool down) {
  for (std::size_t i = 0; i < fingers_.size(); ++i) {
    if (fingers_[i] == finger) return static_cast<int>(i) + 1;
  }
  if (!down) return 0;
  std::size_t free = 0;
  while (free < fingers_.size() && fingers_[free]) ++free;
  if (free == fingers_.size()) fingers_.emplace_back();
  fingers_[free] = finger;
  return static_cast<int>(free) + 1;
}

void SdlWindow::handleWindowEvent(const SDL_WindowEvent& event, AppLoop& loop) {
  switch (event.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      loop.enterBackground(ticksNow());
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      loop.enterForeground(ticksNow());
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      updateOutputSize();
      device_->redrawWholeView();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
      device_->redrawWholeView();
      break;
    default:
      break;
  }
}

// The name the GL driver gives itself ("llvmpipe (LLVM 15.0.6, 256 bits)"), read with the
// renderer's context current; empty when the renderer is not GL.
std::string glRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return {};
  }
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

// True for GL drivers that rasterise on the CPU.
bool isCpuRasteriser(const std::string& glRenderer) {
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast"}) {
    if (glRenderer.find(cpu) != std::string::npos) return true;
  }
  return false;
}

constexpr Uint32 kAccelerated = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
constexpr Uint32 kSoftware = SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE;

// Only a GL renderer reads these, when it makes its context; SDL's software renderer draws into
// the window's own surface and ignores them by design.
void askGlContext(const ContextAttributes& request) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, request.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, request.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, request.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, request.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
}

// The accelerated renderer. A GL context that cannot meet the request must not cost the game
// its window: one line says so and the driver's own defaults are tried.
SDL_Renderer* createAccelerated(SDL_Window* window, const ContextAttributes& request) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, kAccelerated);
  if (renderer) return renderer;
  SDL_GL_ResetAttributes();
  renderer = SDL_CreateRenderer(window, -1, kAccelerated);
  if (renderer) {
    log("Renderer: no GL context offers %d/%d/%d/%d colour, %d depth and %d stencil bits; "
        "made with the driver's defaults",
        request.redBits, request.greenBits, request.blueBits, request.alphaBits, request.depthBits,
        request.stencilBits);
  }
  return renderer;
}

// The window's renderer: the accelerated one unless it draws on the CPU anyway, where SDL's
// software renderer does the same frames for a fraction of the work. A driver named in
// SDL_RENDER_DRIVER is kept as it is. Logs the choice.
SDL_Renderer* createRenderer(SDL_Window* window, const ContextAttributes& request) {
  SDL_Renderer* renderer = createAccelerated(window, request);
  if (!renderer) {
    renderer = SDL_CreateRenderer(window, -1, kSoftware);
    if (renderer) log("Renderer: software, as no accelerated one opens");
    return renderer;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const std::string name = info.name ? info.name : "?";
  const std::string gl = glRendererName(renderer);
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (named && *named) {
    log("Renderer: %s, as SDL_RENDER_DRIVER asks%s", name.c_str(),
        gl.empty() ? "" : (" (GL driver " + gl + ")").c_str());
    return renderer;
  }
  if (isCpuRasteriser(gl)) {
    SDL_DestroyRenderer(renderer);
    if ((renderer = SDL_CreateRenderer(window, -1, kSoftware))) {
      log("Renderer: software, because the GL driver %s draws on the CPU", gl.c_str());
      return renderer;
    }
    renderer = SDL_CreateRenderer(window, -1, kAccelerated);
  }
  if (renderer) {
    log("Renderer: %s%s", name.c_str(), gl.empty() ? "" : (" on " + gl).c_str());
  }
  return renderer;
}

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// SDL's video drivers with a display on this session, in SDL's own order; empty when there is
// none (SDL would fall back to its off-screen driver and "open" a window nobody sees).
std::string displayDrivers() {
  std::string drivers;
  if (isSet("DISPLAY")) drivers = "x11";
  if (isSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

// Starts SDL's video on a driver with a display (the one named in SDL_VIDEODRIVER as it is);
// false, with `error`, when there is no display.
bool startVideo(std::string& error) {
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!named || !*named) {
    const std::string drivers = displayDrivers();
    if (drivers.empty()) {
      error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
      return false;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display: ") + SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
  if (options.width <= 0 || options.height <= 0) {
    error = "window size " + std::to_string(options.width) + "x" + std::to_string(options.height) +
            " is not valid";
    return nullptr;
  }
  // Batching is off when a renderer driver is named unless asked for.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // The software renderer's frame goes to the window as it is, not through a second, GL
  // renderer (with no GPU that copy costs more than drawing the frame).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!startVideo(error)) return nullptr;
  const ContextAttributes& request = Stage::instance().contextAttributes();
  askGlContext(request);
  auto context = std::make_shared<SdlContext>();
  context->ownsVideo = true;
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  int width = options.width;
  int height = options.height;
  SDL_DisplayMode desktop{};
  if (options.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made at the display's size: with no window manager to enlarge it, SDL would draw a
    // display-sized frame into a window of the asked size.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
      width = desktop.w;
      height = desktop.h;
    }
  }
  context->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!context->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  context->renderer = createRenderer(context->window, request);
  if (!context->renderer) {
    error = std::string("cannot create a renderer: ") + SDL_GetError();
    return nullptr;
  }
  auto device = std::make_unique<SdlRenderDevice>(context);
  auto window = std::make_unique<SdlWindow>(context, device.get());
  Stage::instance().setRenderDevice(std::move(device));
  window->updateOutputSize();
  return window;
}

}  // namespace engine::sdl

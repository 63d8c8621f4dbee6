#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "WebGlDevice.h"
#include "engine/AppLoop.h"
#include "engine/Log.h"
#include "engine/Stage.h"
#include "engine/ViewMapping.h"
#include "engine/web/WebBackend.h"

namespace engine::web {

namespace {

constexpr AppLoop::Ticks kTicksPerSecond = 1'000'000;

AppLoop::Ticks ticksNow() {
  // performance.now(), in microseconds.
  return static_cast<AppLoop::Ticks>(emscripten_get_now() * 1000.0);
}

// Where the canvas's top-left corner is in the window, in CSS pixels: events heard on the
// window (a mouse dragged off the canvas) come in window coordinates.
EM_JS(double, canvasLeft, (const char* selector),
      { return document.querySelector(UTF8ToString(selector)).getBoundingClientRect().left; });
EM_JS(double, canvasTop, (const char* selector),
      { return document.querySelector(UTF8ToString(selector)).getBoundingClientRect().top; });

// Notes when the canvas's size in device pixels may have changed (a turned tablet, a zoom,
// another screen), so that the frames in between need not measure it: measuring lays the page
// out, which costs a frame as much as its drawing.
EM_JS(void, watchPixelSize, (const char* selector), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var changed = function() {
    Module.ftPixelSizeChanged = true;
  };
  changed();
  var observer = new ResizeObserver(changed);
  try {
    observer.observe(canvas, {box : "device-pixel-content-box"});
  } catch (e) {
    observer.observe(canvas);
  }
  window.addEventListener("resize", changed);
});
// Calls `tick(self, now, resized)` from every animation frame until stopFrames(): `now` is
// performance.now() in milliseconds, `resized` whether the pixel size may have changed since the
// frame before. One call into the module a frame, without emscripten's main-loop bookkeeping,
// its table lookup per frame or a call back out for the clock.
using FrameTick = void (*)(void*, double, bool);
EM_JS(void, startFrames, (FrameTick tick, void* self), {
  var call = wasmTable.get(tick);
  var loop = {on : true, request : 0};
  var frame = function() {
    if (!loop.on) return;
    var resized = Module.ftPixelSizeChanged;
    Module.ftPixelSizeChanged = false;
    call(self, performance.now(), resized);
    if (loop.on) loop.request = requestAnimationFrame(frame);
  };
  Module.ftFrameLoop = loop;
  loop.request = requestAnimationFrame(frame);
});
// Ends the frames, from inside one too.
EM_JS(void, stopFrames, (), {
  var loop = Module.ftFrameLoop;
  if (!loop) return;
  loop.on = false;
  cancelAnimationFrame(loop.request);
});

class WebCanvas final : public Canvas {
 public:
  WebCanvas(std::string selector, WebGlDevice* device)
      : selector_(std::move(selector)), device_(device) {}
  // The context lives as long as the page: the stage's device draws on it until the end.
  ~WebCanvas() override {
    listen(false);
    watchContext(false);
  }
  WebCanvas(const WebCanvas&) = delete;
  WebCanvas& operator=(const WebCanvas&) = delete;

  void fixPixelSize(Size pixels) override;
  void run(Application& app) override;
  void requestQuit() override;
  /// Sets the backing store to the CSS size times the pixel ratio (or the fixed size) and
  /// tells the device and the stage (which letterboxes the view into it) when it changed.
  void updatePixelSize();
  /// Hears the context go and come back (memory pressure, a tab long in the background).
  void watchContext(bool on);

 private:
  static void tick(void* self, double nowMilliseconds, bool resized);
  static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* self);
  static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
  static EM_BOOL onContextLost(int type, const void* reserved, void* self);
  static EM_BOOL onContextRestored(int type, const void* reserved, void* self);
  void listen(bool on);
  void touch(int type, const EmscriptenTouchEvent& event);
  /// A point in CSS pixels from the canvas's top-left as view pixels.
  Vec2 toView(double cssX, double cssY) const;

  std::string selector_;
  WebGlDevice* device_;
  std::unique_ptr<AppLoop> loop_;
  std::optional<Size> fixedSize_;
  /// The canvas's CSS size when it was last measured: touches map through it without laying
  /// the page out again.
  Size cssSize_;
  /// The identifier of the touch that is the finger, while one is down.
  std::optional<long> finger_;
  bool mouseDown_ = false;
};

void WebCanvas::fixPixelSize(Size pixels) {
  fixedSize_ = pixels;
  updatePixelSize();
}

void WebCanvas::updatePixelSize() {
  double cssWidth = 0;
  double cssHeight = 0;
  emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight);
  cssSize_ = {static_cast<float>(cssWidth), static_cast<float>(cssHeight)};
  const double ratio = emscripten_get_device_pixel_ratio();
  const int width = fixedSize_ ? static_cast<int>(fixedSize_->width)
                               : static_cast<int>(std::lround(cssWidth * ratio));
  const int height = fixedSize_ ? static_cast<int>(fixedSize_->height)
                                : static_cast<int>(std::lround(cssHeight * ratio));
  if (width <= 0 || height <= 0) return;
  int current[2] = {0, 0};
  emscripten_get_canvas_element_size(selector_.c_str(), &current[0], &current[1]);
  Stage& stage = Stage::instance();
  const Size pixels{static_cast<float>(width), static_cast<float>(height)};
  if (current[0] == width && current[1] == height && stage.outputSize() == pixels) return;
  emscripten_set_canvas_element_size(selector_.c_str(), width, height);
  device_->resize(width, height);
  stage.setOutputSize(pixels);
}

Vec2 WebCanvas::toView(double cssX, double cssY) const {
  const ViewMapping mapping = Stage::instance().pointerMapping(cssSize_);
  return mapping.toView({static_cast<float>(cssX), static_cast<float>(cssY)});
}

void WebCanvas::run(Application& app) {
  updatePixelSize();
  loop_ = std::make_unique<AppLoop>(app, kTicksPerSecond, ticksNow());
  listen(true);
  // Returns at once; the page keeps the module.
  startFrames(&WebCanvas::tick, this);
}

void WebCanvas::requestQuit() {
  stopFrames();
  listen(false);
}

void WebCanvas::tick(void* self, double nowMilliseconds, bool resized) {
  auto& canvas = *static_cast<WebCanvas*>(self);
  if (resized) canvas.updatePixelSize();
  canvas.loop_->frame(static_cast<AppLoop::Ticks>(nowMilliseconds * 1000.0));
  Stage::instance().draw();
}

void WebCanvas::listen(bool on) {
  const char* canvas = selector_.c_str();
  void* self = on ? this : nullptr;
  const auto touch = on ? &WebCanvas::onTouch : nullptr;
  emscripten_set_touchstart_callback(canvas, self, true, touch);
  emscripten_set_touchmove_callback(canvas, self, true, touch);
  emscripten_set_touchend_callback(canvas, self, true, touch);
  emscripten_set_touchcancel_callback(canvas, self, true, touch);
  const auto mouse = on ? &WebCanvas::onMouse : nullptr;
  emscripten_set_mousedown_callback(canvas, self, true, mouse);
  // Moves and the release are heard on the window, so a drag that leaves the canvas ends.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true, mouse);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true,
                                on ? &WebCanvas::onKey : nullptr);
  emscripten_set_visibilitychange_callback(self, true, on ? &WebCanvas::onVisibility : nullptr);
}

EM_BOOL WebCanvas::onTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  static_cast<WebCanvas*>(self)->touch(type, *event);
  // Handled: no scrolling, zooming or mouse events made up from the touch.
  return EM_TRUE;
}

void WebCanvas::touch(int type, const EmscriptenTouchEvent& event) {
  for (int i = 0; i < event.numTouches; ++i) {
    const EmscriptenTouchPoint& point = event.touches[i];
    if (!point.isChanged) continue;
    const Vec2 at = toView(static_cast<double>(point.targetX), static_cast<double>(point.targetY));
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
      // Only the first finger on the screen is the finger; later ones are not followed.
      if (finger_) continue;
      finger_ = point.identifier;
      loop_->fingerDown(at, ticksNow());
      continue;
    }
    if (!finger_ || point.identifier != *finger_) continue;
    if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
      loop_->fingerMoved(at, ticksNow());
    } else if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
      // The browser took the touch (a gesture, an alert): never a tap.
      finger_.reset();
      loop_->fingerCancelled(ticksNow());
    } else {
      finger_.reset();
      loop_->fingerUp(at, ticksNow());
    }
  }
}

EM_BOOL WebCanvas::onMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  auto& canvas = *static_cast<WebCanvas*>(self);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    if (event->button != 0) return EM_FALSE;
    canvas.mouseDown_ = true;
    canvas.loop_->fingerDown(
        canvas.toView(static_cast<double>(event->targetX), static_cast<double>(event->targetY)),
        ticksNow());
    return EM_TRUE;
  }
  if (!canvas.mouseDown_) return EM_FALSE;
  const char* selector = canvas.selector_.c_str();
  const Vec2 at = canvas.toView(static_cast<double>(event->clientX) - canvasLeft(selector),
                                static_cast<double>(event->clientY) - canvasTop(selector));
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    canvas.loop_->fingerMoved(at, ticksNow());
  } else if (event->button == 0) {
    canvas.mouseDown_ = false;
    canvas.loop_->fingerUp(at, ticksNow());
  }
  return EM_TRUE;
}

EM_BOOL WebCanvas::onKey(int, const EmscriptenKeyboardEvent* event, void* self) {
  const bool back =
      std::strcmp(event->key, "Escape") == 0 || std::strcmp(event->key, "GoBack") == 0;
  static_cast<WebCanvas*>(self)->loop_->keyReleased(back ? KeyCode::Back : KeyCode::Other,
                                                    ticksNow());
  // Other keys keep what the browser does with them.
  return back ? EM_TRUE : EM_FALSE;
}

EM_BOOL WebCanvas::onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  AppLoop& loop = *static_cast<WebCanvas*>(self)->loop_;
  if (event->hidden) {
    loop.enterBackground(ticksNow());
  } else {
    loop.enterForeground(ticksNow());
  }
  return EM_FALSE;
}

void WebCanvas::watchContext(bool on) {
  const char* canvas = selector_.c_str();
  void* self = on ? this : nullptr;
  emscripten_set_webglcontextlost_callback(canvas, self, true,
                                           on ? &WebCanvas::onContextLost : nullptr);
  emscripten_set_webglcontextrestored_callback(canvas, self, true,
                                               on ? &WebCanvas::onContextRestored : nullptr);
}

// The page's picture saying the game cannot draw, shown while the device has no context.
EM_JS(void, showCannotDraw, (int on), {
  if (Module.ftShowCannotDraw) Module.ftShowCannotDraw(Boolean(on));
});

EM_BOOL WebCanvas::onContextLost(int, const void*, void* self) {
  WebGlDevice& device = *static_cast<WebCanvas*>(self)->device_;
  // A context lost before the start was said so already.
  if (!device.lost()) {
    log("drawing: the WebGL context was lost; the game goes on undrawn until it is back");
    device.contextLost();
    showCannotDraw(1);
  }
  // Handled: the browser may then give the context back.
  return EM_TRUE;
}

EM_BOOL WebCanvas::onContextRestored(int, const void*, void* self) {
  std::string error;
  if (static_cast<WebCanvas*>(self)->device_->contextRestored(error)) {
    log("drawing: the WebGL context is back, pictures uploaded again");
    showCannotDraw(0);
  } else {
    log("drawing: the WebGL context is back but cannot draw: %s", error.c_str());
  }
  return EM_TRUE;
}

}  // namespace

std::unique_ptr<Canvas> Canvas::open(const std::string& selector, std::string& error) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The canvas is not a see-through layer over the page, as a window is not over the desktop;
  // no multisampling, as the software renderer's frames have none.
  attributes.alpha = EM_FALSE;
  attributes.antialias = EM_FALSE;
  const ContextAttributes& request = Stage::instance().contextAttributes();
  attributes.depth = request.depthBits > 0;
  attributes.stencil = request.stencilBits > 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(selector.c_str(), &attributes);
  if (context <= 0) {
    error = "the browser gives no WebGL2 context on " + selector;
    return nullptr;
  }
  emscripten_webgl_make_context_current(context);
  int width = 0;
  int height = 0;
  emscripten_get_canvas_element_size(selector.c_str(), &width, &height);
  auto device = WebGlDevice::create(width, height, error);
  if (!device) {
    emscripten_webgl_destroy_context(context);
    return nullptr;
  }
  if (device->lost()) {
    log("drawing: the WebGL context was lost before the start; the game goes on undrawn until "
        "it is back");
    showCannotDraw(1);
  }
  auto canvas = std::make_unique<WebCanvas>(selector, device.get());
  Stage::instance().setRenderDevice(std::move(device));
  canvas->updatePixelSize();
  canvas->watchContext(true);
  watchPixelSize(selector.c_str());
  return canvas;
}

}  // namespace engine::web

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
// Each try at a smaller size after the browser gave less than was asked.
constexpr int kSizingTries = 3;

AppLoop::Ticks ticksNow() {
  // performance.now(), in microseconds.
  return static_cast<AppLoop::Ticks>(emscripten_get_now() * 1000.0);
}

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

// What a pointer did, as pointerEvents() numbers it.
enum PointerKind { kPointerDown = 0, kPointerMove = 1, kPointerUp = 2, kPointerCancel = 3 };
// Calls `point(self, kind, pointerId, x, y)` for the canvas's pointers (touch, pen, the mouse's
// main button), x and y in CSS pixels from the canvas's top-left; a move calls it for each
// position the browser merged into it, in order, so a busy page loses none of the finger's way.
using PointerPoint = void (*)(void*, int, int, double, double);
EM_JS(void, listenPointers, (const char* selector, PointerPoint point, void* self), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var call = wasmTable.get(point);
  var kinds = {pointerdown : 0, pointermove : 1, pointerup : 2, pointercancel : 3};
  var hear = function(event) {
    var kind = kinds[event.type];
    if (kind == 0 && event.button != 0) return;
    // The mouse too stays the canvas's while held, even when dragged off it.
    if (kind == 0) canvas.setPointerCapture(event.pointerId);
    event.preventDefault();
    var points = kind == 1 && event.getCoalescedEvents ? event.getCoalescedEvents() : [];
    if (points.length == 0) points = [event];
    var box = canvas.getBoundingClientRect();
    for (var i = 0; i < points.length; ++i) {
      call(self, kind, event.pointerId, points[i].clientX - box.left, points[i].clientY - box.top);
    }
  };
  Module.ftPointers = hear;
  Object.keys(kinds).forEach(function(type) { canvas.addEventListener(type, hear); });
});
EM_JS(void, unlistenPointers, (const char* selector), {
  var canvas = document.querySelector(UTF8ToString(selector));
  var hear = Module.ftPointers;
  if (!hear) return;
  [ "pointerdown", "pointermove", "pointerup", "pointercancel" ].forEach(
      function(type) { canvas.removeEventListener(type, hear); });
  Module.ftPointers = null;
});
// The browser's Back (Android's back gesture in an installed app) as the game's Back key: the
// page keeps a history entry of its own above the one it was opened on, and each Back that
// takes it away calls `back(self)` and puts it back.
using BackCall = void (*)(void*);
EM_JS(void, listenBack, (BackCall back, void* self), {
  var call = wasmTable.get(back);
  var hear = function() {
    history.pushState({footprintTrails : true}, "");
    call(self);
  };
  if (!history.state || !history.state.footprintTrails)
    history.pushState({footprintTrails : true}, "");
  Module.ftBack = hear;
  window.addEventListener("popstate", hear);
});
// Ends the game's hold on Back: its entry goes, so the next Back leaves the page.
EM_JS(void, unlistenBack, (), {
  var hear = Module.ftBack;
  if (!hear) return;
  window.removeEventListener("popstate", hear);
  Module.ftBack = null;
  if (history.state && history.state.footprintTrails) history.back();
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

  /// Reads the largest drawing buffer the GPU takes, on the context being made current.
  void readBufferLimit();
  void fixPixelSize(Size pixels) override;
  void run(Application& app) override;
  void requestQuit() override;
  /// Sets the backing store to the CSS size times the pixel ratio, lowered until the browser
  /// gives a drawing buffer of that size (or the fixed size), and tells the device and the stage
  /// (which letterboxes the view into it) when it changed.
  void updatePixelSize();
  /// Hears the context go and come back (memory pressure, a tab long in the background).
  void watchContext(bool on);

 private:
  static void tick(void* self, double nowMilliseconds, bool resized);
  static void onPointer(void* self, int kind, int pointer, double cssX, double cssY);
  static void onBack(void* self);
  static EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* self);
  static EM_BOOL onVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
  static EM_BOOL onContextLost(int type, const void* reserved, void* self);
  static EM_BOOL onContextRestored(int type, const void* reserved, void* self);
  void listen(bool on);
  /// A point in CSS pixels from the canvas's top-left as view pixels.
  Vec2 toView(double cssX, double cssY) const;
  /// The canvas's size in pixels for its CSS size: the screen's pixel ratio, lowered as far as
  /// the drawing buffer needs.
  Size bufferSizeFor(Size css) const;
  /// Sizes the canvas to `asked` pixels, asking for less while the browser gives a smaller
  /// drawing buffer; the buffer it ends with.
  Size sizeCanvas(Size asked) const;

  std::string selector_;
  WebGlDevice* device_;
  std::unique_ptr<AppLoop> loop_;
  std::optional<Size> fixedSize_;
  /// The largest drawing buffer: the renderbuffer and viewport limits, whichever is smaller on
  /// each side.
  Size bufferLimit_;
  /// The canvas's CSS size when it was last measured: touches map through it without laying
  /// the page out again.
  Size cssSize_;
  bool listening_ = false;
};

void WebCanvas::fixPixelSize(Size pixels) {
  fixedSize_ = pixels;
  updatePixelSize();
}

void WebCanvas::readBufferLimit() {
  GLint renderbuffer = 0;
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  // A lost context tells no limits: until it is back the canvas asks for its whole size.
  const auto side = [](GLint a, GLint b) {
    return a > 0 && b > 0 ? static_cast<float>(std::min(a, b))
                          : std::numeric_limits<float>::infinity();
  };
  bufferLimit_ = {side(renderbuffer, viewport[0]), side(renderbuffer, viewport[1])};
}

Size WebCanvas::bufferSizeFor(Size css) const {
  const auto ratio = static_cast<float>(emscripten_get_device_pixel_ratio());
  return drawingBufferFor(css, ratio, bufferLimit_);
}

void WebCanvas::updatePixelSize() {
  double cssWidth = 0;
  double cssHeight = 0;
  emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight);
  cssSize_ = {static_cast<float>(cssWidth), static_cast<float>(cssHeight)};
  const Size asked = fixedSize_ ? *fixedSize_ : bufferSizeFor(cssSize_);
  if (asked.width <= 0 || asked.height <= 0) return;
  int current[2] = {0, 0};
  emscripten_get_canvas_element_size(selector_.c_str(), &current[0], &current[1]);
  Stage& stage = Stage::instance();
  if (current[0] == static_cast<int>(asked.width) && current[1] == static_cast<int>(asked.height) &&
      stage.view().outputSize() == asked) {
    return;
  }
  const Size pixels = sizeCanvas(asked);
  device_->resize(static_cast<int>(pixels.width), static_cast<int>(pixels.height));
  stage.view().setOutputSize(pixels);
}

Size WebCanvas::sizeCanvas(Size asked) const {
  for (int tries = 1;; ++tries) {
    emscripten_set_canvas_element_size(selector_.c_str(), static_cast<int>(asked.width),
                                       static_cast<int>(asked.height));
    int buffer[2] = {0, 0};
    emscripten_webgl_get_drawing_buffer_size(emscripten_webgl_get_current_context(), &buffer[0],
                                             &buffer[1]);
    // A lost context tells no buffer: the canvas's size stands for it until the context is back.
    if (buffer[0] <= 0 || buffer[1] <= 0) return asked;
    const Size given{static_cast<float>(buffer[0]), static_cast<float>(buffer[1])};
    const bool whole = given.width >= asked.width && given.height >= asked.height;
    if (fixedSize_ || whole || tries == kSizingTries) return given;
    // A browser short of memory gave less than the limits allow: ask for what it gave, at the
    // pixel ratio that fits it.
    asked = drawingBufferFor(cssSize_, asked.width / cssSize_.width, given);
  }
}

Vec2 WebCanvas::toView(double cssX, double cssY) const {
  const ViewMapping mapping = Stage::instance().view().pointerMapping(cssSize_);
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
  if (on && !listening_) {
    listenPointers(canvas, &WebCanvas::onPointer, this);
    listenBack(&WebCanvas::onBack, this);
  } else if (!on && listening_) {
    unlistenPointers(canvas);
    unlistenBack();
  }
  listening_ = on;
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, true,
                                on ? &WebCanvas::onKey : nullptr);
  emscripten_set_visibilitychange_callback(self, true, on ? &WebCanvas::onVisibility : nullptr);
}

void WebCanvas::onPointer(void* self, int kind, int pointer, double cssX, double cssY) {
  auto& canvas = *static_cast<WebCanvas*>(self);
  AppLoop& loop = *canvas.loop_;
  const Vec2 at = canvas.toView(cssX, cssY);
  switch (kind) {
    case kPointerDown:
      loop.fingerDown(at, ticksNow(), pointer);
      break;
    case kPointerMove:
      loop.fingerMoved(at, ticksNow(), pointer);
      break;
    case kPointerUp:
      loop.fingerUp(at, ticksNow(), pointer);
      break;
    default:
      // The browser took the touch (a gesture, an alert): never a tap.
      loop.fingerCancelled(ticksNow(), pointer);
      break;
  }
}

void WebCanvas::onBack(void* self) {
  static_cast<WebCanvas*>(self)->loop_->keyReleased(KeyCode::Back, ticksNow());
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
  auto& canvas = *static_cast<WebCanvas*>(self);
  std::string error;
  if (canvas.device_->contextRestored(error)) {
    log("drawing: the WebGL context is back, pictures uploaded again");
    showCannotDraw(0);
    // The new context may have other limits, or the first one's were never told.
    canvas.readBufferLimit();
    canvas.updatePixelSize();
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
  canvas->readBufferLimit();
  Stage::instance().setRenderDevice(std::move(device));
  canvas->updatePixelSize();
  canvas->watchContext(true);
  watchPixelSize(selector.c_str());
  return canvas;
}

}  // namespace engine::web

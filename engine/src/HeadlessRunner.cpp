#include "engine/HeadlessRunner.h"

#include "engine/Node.h"
#include "engine/PngCodec.h"
#include "engine/SceneDump.h"
#include "engine/Stage.h"

namespace engine {

namespace {

/// Frame starts are k/60 s; this absorbs the rounding of times such as 0.1.
constexpr double kTimeSlack = 1e-9;

bool fail(HeadlessResult& result, const ReplayEvent& event, const std::string& message) {
  result.ok = false;
  result.error = "line " + std::to_string(event.line) + ": " + message;
  return false;
}

}  // namespace

HeadlessResult HeadlessRunner::run(const ReplayScript& script) {
  HeadlessResult result;
  Stage& stage = Stage::instance();
  // The clock ticks once a frame, so every step is exactly one frame long.
  AppLoop loop(app_, kFramesPerSecond, 0);
  const auto& events = script.events;
  const double end = (events.empty() ? 0.0 : events.back().time) + kSettleSeconds;
  std::size_t next = 0;
  for (long frame = 0; !quit_; ++frame) {
    const double start = static_cast<double>(frame) * kFrameSeconds;
    while (!quit_ && next < events.size() && events[next].time <= start + kTimeSlack) {
      if (!handle(events[next++], loop, frame, result)) return result;
    }
    if (quit_ || start >= end - kTimeSlack) break;
    loop.frame(frame + 1);
    ++result.frames;
    if (stage.wantsDraw()) {
      stage.draw();
      ++result.draws;
    }
  }
  return result;
}

bool HeadlessRunner::handle(const ReplayEvent& event, AppLoop& loop, AppLoop::Ticks now,
                            HeadlessResult& result) {
  // The script's points are on the headless window, as its screenshots are: they reach the view
  // through the letterbox when the view has another shape.
  Stage& stage = Stage::instance();
  const Vec2 at = stage.view().pointerMapping(stage.view().outputSize()).toView(event.position);
  switch (event.kind) {
    case ReplayEvent::Kind::Down:
      loop.fingerDown(at, now, event.finger);
      return true;
    case ReplayEvent::Kind::Move:
      loop.fingerMoved(at, now, event.finger);
      return true;
    case ReplayEvent::Kind::Up:
      loop.fingerUp(at, now, event.finger);
      return true;
    case ReplayEvent::Kind::KeyBack:
      loop.keyReleased(KeyCode::Back, now);
      return true;
    case ReplayEvent::Kind::Background:
      loop.enterBackground(now);
      return true;
    case ReplayEvent::Kind::Foreground:
      loop.enterForeground(now);
      return true;
    case ReplayEvent::Kind::Screenshot:
      ++result.draws;
      return screenshot(event, result);
    case ReplayEvent::Kind::Dump:
      return dump(event, result);
    case ReplayEvent::Kind::Quit:
      quit_ = true;
      return true;
  }
  return true;
}

bool HeadlessRunner::screenshot(const ReplayEvent& event, HeadlessResult& result) {
  Stage& stage = Stage::instance();
  RenderDevice* device = stage.renderDevice();
  if (!device) return fail(result, event, "no drawing device for the screenshot");
  stage.draw();
  PixelImage pixels = device->readViewPixels();
  if (pixels.width <= 0 || pixels.height <= 0) {
    return fail(result, event, "the view could not be read for " + event.file);
  }
  const auto png = encodePng(pixels);
  std::string error;
  if (!png) return fail(result, event, "cannot encode the screenshot " + event.file);
  if (!stage.files().storage().replaceFile(event.file, *png, error)) {
    return fail(result, event, "cannot write the screenshot " + event.file + ": " + error);
  }
  return true;
}

bool HeadlessRunner::dump(const ReplayEvent& event, HeadlessResult& result) {
  Stage& stage = Stage::instance();
  const std::string text = dumpStage();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::string error;
  if (!stage.files().storage().replaceFile(event.file, {bytes, text.size()}, error)) {
    return fail(result, event, "cannot write the dump " + event.file + ": " + error);
  }
  return true;
}

}  // namespace engine

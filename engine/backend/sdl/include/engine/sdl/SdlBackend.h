// The SDL2 backend: a window with the frame loop, the headless drawing device, and audio.
// Only code outside the engine core includes this header.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Render.h"

namespace engine::sdl {

struct WindowOptions {
  int width = 1024;  ///< Pixels.
  int height = 768;  ///< Pixels.
  bool fullscreen = false;
  std::string title;  ///< The application's names().title.
};

/// A desktop window with an accelerated renderer when there is one (software otherwise) and
/// SDL's render batching on. Mouse is the single finger, Escape the Back key, minimise or focus
/// loss the background call, restore the foreground call.
class Window {
 public:
  /// Opens the window, installs its drawing device in the Stage and sets the Stage's frame size;
  /// null (and `error` set) when SDL cannot open one or there is no display (SDL's off-screen
  /// drivers only when SDL_VIDEODRIVER names them). Fullscreen is the display's whole size. A GL
  /// renderer's context is asked for the Stage's contextAttributes(); one that cannot meet them
  /// gets the driver's defaults instead.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  virtual ~Window() = default;
  /// Runs the frame loop until a quit is asked: SDL's events and clock into an engine AppLoop
  /// (which paces, pauses and applies the touch rules), one draw per frame, then waits for the
  /// next frame (no spinning; while the loop is stopped it sleeps on events). Returns the exit
  /// code.
  virtual int run(Application& app) = 0;
  /// Ends `run` after the current frame.
  virtual void requestQuit() = 0;
};

/// Drawing without a window: SDL's software renderer on an off-screen surface of the given
/// pixel size. Null (and `error` set) on failure.
std::unique_ptr<RenderDevice> createHeadlessDevice(int width, int height, std::string& error);

/// Audio through SDL2_mixer; null (and `error` set) when no audio device opens.
std::unique_ptr<AudioBackend> createMixerAudio(std::string& error);

/// Opens an audio backend; null (and `error` set) when it cannot. Runs on a worker thread.
using AudioOpener = std::function<std::unique_ptr<AudioBackend>(std::string& error)>;
/// The backend to use when the opener failed with `error`.
using AudioFallback = std::function<std::unique_ptr<AudioBackend>(const std::string& error)>;

/// Audio opened by `open` on a worker thread, so start-up does not wait for the device. Until it
/// is open, calls are kept as engine/DeferredAudio.h keeps them and applied at the first drawn
/// frame after it opens (an effect's id is 0 meanwhile). If `open` fails, `fallback` gives the
/// backend used instead. Everything but `open` runs on the creating thread; destruction waits
/// for the worker.
std::unique_ptr<AudioBackend> createDeferredAudio(AudioOpener open, AudioFallback fallback);

}  // namespace engine::sdl

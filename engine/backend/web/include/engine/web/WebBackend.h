// The browser backend: a canvas with WebGL2 and the page's events, Web Audio, and storage on
// the browser's IndexedDB. Only code outside the engine core includes this header.
#pragma once

#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Geometry.h"

namespace engine::web {

/// A canvas element of the page as the view: a WebGL2 context, its backing store kept at the
/// canvas's CSS size times devicePixelRatio, the first finger of a touch screen (followed by its
/// identifier) or the left mouse button as the finger, Escape and the browser's GoBack key as
/// Back, a hidden tab as the background.
class Canvas {
 public:
  /// Opens a WebGL2 context on the canvas `selector` ("#canvas"), installs its drawing device
  /// in the Stage and sets the Stage's frame size to the backing store; null, with `error` set,
  /// when the browser gives no WebGL2 context.
  static std::unique_ptr<Canvas> open(const std::string& selector, std::string& error);
  virtual ~Canvas() = default;
  /// Keeps the backing store at `pixels` instead of following the canvas's CSS size (a replay
  /// draws at the size its script was written for).
  virtual void fixPixelSize(Size pixels) = 0;
  /// Starts the frame loop on requestAnimationFrame and returns: the page's events and clock go
  /// into an engine AppLoop (which paces, pauses and applies the touch rules), and each
  /// animation frame steps and draws. `app` must outlive the loop.
  virtual void run(Application& app) = 0;
  /// Stops the frame loop and the page's events after the current frame.
  virtual void requestQuit() = 0;
};

}  // namespace engine::web

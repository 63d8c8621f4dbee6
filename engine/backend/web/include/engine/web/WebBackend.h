// The browser backend: a canvas with WebGL2 and the page's events, Web Audio, and storage on
// the browser's IndexedDB. Only code outside the engine core includes this header.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Geometry.h"
#include "engine/Storage.h"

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

/// Web Audio: each of `sounds` (full paths) is decoded once with decodeAudioData now, any other
/// sound when first played; the music and the effects each through a gain of their volume,
/// effects with their pitch as playback rate and their pan. The browser holds sound back until
/// the player's first gesture on the page (a touch, a click, a key): until the audio context
/// runs, the calls are kept and then applied as engine/DeferredAudio.h says, so nothing asked
/// for meanwhile bursts out at once. A sound that does not decode logs one line and stays
/// silent.
std::unique_ptr<AudioBackend> createWebAudio(const std::vector<std::string>& sounds);

/// Mounts the browser's lasting storage (IndexedDB) at `folder` of the module's files and reads
/// what earlier visits saved there, then calls `loaded` (also when it cannot be read: the
/// folder then starts empty, with one log line). It also asks the browser to keep the data
/// (navigator.storage.persist(), the answer logged) and, after a save failed, saves the folder
/// again when the page is hidden.
void loadLastingFolder(const std::string& folder, std::function<void()> loaded);
/// `files` (the POSIX storage over the module's files) whose makeDurable() also starts saving
/// the lasting folder to IndexedDB, never waited on (one save at a time; a later one follows the
/// running one). A save that fails, or has no answer after 10 s, logs one line; the next save
/// writes what is still unsaved.
std::unique_ptr<Storage> createLastingStorage(std::unique_ptr<Storage> files);

}  // namespace engine::web

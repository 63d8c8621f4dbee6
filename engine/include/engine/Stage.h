// The one stage of the process: the view, the running scene, the frame loop and the services.
#pragma once

#include <memory>
#include <vector>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Files.h"
#include "engine/Geometry.h"
#include "engine/HostChannel.h"
#include "engine/Input.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Trace.h"
#include "engine/ViewMapping.h"

namespace engine {

class Scene;
class TextureCache;
class Node;

class Stage {
 public:
  /// The stage of the process, made on first use.
  static Stage& instance();

  // The view.
  /// True once a backend has given the stage a view.
  bool hasView() const { return hasView_; }
  /// Sets the view's size in pixels (the backend does this, or the application if none did);
  /// the output is the same size.
  void setFrameSize(Size pixels);
  Size frameSize() const { return frameSize_; }
  /// The platform's drawing buffer is now `pixels` (a resized page or window, a turned tablet,
  /// another pixel ratio). Until a design size is set the view takes this size; after that the
  /// view keeps the size it launched with and is drawn letterboxed into the output, so the
  /// layout chosen at launch never changes its aspect.
  void setOutputSize(Size pixels);
  Size outputSize() const { return outputSize_; }
  /// Where the view lies in a device's buffer of `output` pixels (origin top-left): the largest
  /// rectangle of the view's aspect, centred.
  Rect viewport(Size output) const;
  /// Design units to pixels (origin top-left, y down) of a device's buffer of `output` pixels,
  /// inside its viewport; the map a device draws the view with.
  Affine designToOutput(Size output) const;
  /// How pointer positions on `surface` (window points, CSS pixels), which shows the whole
  /// output, become view pixels: through the letterbox.
  ViewMapping pointerMapping(Size surface) const;
  /// The colour of the bars beside a letterboxed view (black until set). While there are bars
  /// the whole output starts each frame in it; the scene's background covers the view.
  void setLetterboxColor(Color4 color) { letterboxColor_ = color; }
  Color4 letterboxColor() const { return letterboxColor_; }
  /// Sets the design size with the exact-fit policy: the design space fills the whole view,
  /// stretched on each axis.
  void setDesignSize(Size design);
  /// The window size in design units once a design size is set, the frame size before.
  Size windowSize() const;
  /// A view point (pixels, origin top-left) in design units (origin bottom-left).
  Vec2 viewToDesign(Vec2 viewPixels) const;
  /// Design units to view pixels on each axis.
  float scaleX() const;
  float scaleY() const;
  void setShowStats(bool show) { showStats_ = show; }
  bool showsStats() const { return showStats_; }

  // The drawing context.
  /// Before the backend makes the drawing context: asks `app` what it should offer, starting
  /// from the defaults, and keeps the answer for the backend to read.
  void requestContext(Application& app);
  /// What the drawing context should offer: the last request, or the defaults before one.
  const ContextAttributes& contextAttributes() const { return context_; }

  // The frame loop.
  /// Seconds between frames the window loop aims for (default 1/60).
  void setFrameInterval(double seconds) { frameInterval_ = seconds; }
  double frameInterval() const { return frameInterval_; }
  /// Stops the frame loop: no timers, no actions, no drawing until start.
  void stopLoop();
  /// Starts the frame loop again. The stage counts only the dt given to step(), so the paused
  /// time never counts here; a window loop must restart its real-time clock at this point so its
  /// next dt is one frame, not the time spent paused.
  void startLoop();
  bool isLoopRunning() const { return loopRunning_; }
  /// Advances one frame by `dt` seconds of game time: swaps in a pending scene, then advances
  /// timers and actions of the running scene. Does nothing while the loop is stopped.
  void step(float dt);
  /// Called by nodes when children are added or taken out anywhere: the next step finds its
  /// nodes again.
  void treeChanged();
  /// Called by a node given an action or a timer: a node of the trees then advances from the
  /// step in hand if its turn in it is still to come, else from the next.
  void nodeGainedWork(Node& node);
  /// Seconds of game time stepped since the start; during a step's timers and actions it
  /// already counts that step.
  double time() const { return time_; }
  /// Draws the running scene on the device (when there is one and the loop runs) and performs
  /// the work queued for the next frame (picture saves).
  void draw();
  /// True when something waits for the next draw (a picture save), so headless runs draw.
  bool wantsDraw() const { return !nextFrameWork_.empty(); }
  /// Runs `work` during the next draw, after the scene has been drawn.
  void runAtNextDraw(std::function<void()> work);

  // Scenes.
  /// Shows `scene` first.
  void runWithScene(std::shared_ptr<Scene> scene);
  /// Replaces the running scene at the next frame boundary; from now on the old scene's
  /// listeners and timers do nothing, and it is released at the swap.
  void replaceScene(std::shared_ptr<Scene> scene);
  /// The scene being shown (the pending one counts once swapped in).
  Scene* runningScene() const;

  // The modal overlay (the hosts' dialogs), above every scene and unseen by them.
  /// Shows `overlay` above the running scene, in place of one shown before. A touch the scene
  /// holds is cancelled; from now on every touch and key goes to the overlay alone, and it is
  /// advanced and drawn after the scene, across scene changes.
  void showOverlay(std::shared_ptr<Node> overlay);
  /// Takes the overlay away (safe from its own handlers); the scene hears the next touch.
  void closeOverlay();
  /// The overlay shown, or null.
  Node* overlay() const;

  // Input, fed by the backend or the replay runner in view pixels.
  void touchBegan(Vec2 viewPixels);
  void touchMoved(Vec2 viewPixels);
  void touchEnded(Vec2 viewPixels);
  void touchCancelled(Vec2 viewPixels);
  void keyReleased(KeyCode key);

  // Services. Backends are set at start-up.
  void setRenderDevice(std::unique_ptr<RenderDevice> device);
  /// The drawing device, or null when none was set.
  RenderDevice* renderDevice() const { return device_.get(); }
  TextureCache& textures();
  /// The audio service; its backend is a RecordingAudio (plays nothing, keeps every call) until
  /// the platform installs a real one.
  Audio& audio();
  FileSystem& files() { return files_; }
  /// The store, opened on first use at the writable directory's KeyValueStore::kFileName and
  /// tagged with the application's short name; while there is no application it stays closed.
  KeyValueStore& store();
  Random& random() { return random_; }
  Trace& trace() { return trace_; }
  void setHostChannel(std::unique_ptr<HostChannel> host);
  HostChannel& host();

  /// Drops the scene, the textures and the backends and restores every default (tests).
  void reset();

 private:
  Stage();
  ~Stage();
  /// Where touches and keys go: the overlay while one is shown, else the running scene.
  Node* inputRoot() const;
  struct Internals;
  bool hasView_ = false;
  Size frameSize_;
  Size outputSize_;
  Color4 letterboxColor_{0, 0, 0, 255};
  Size designSize_;
  bool hasDesignSize_ = false;
  bool showStats_ = false;
  ContextAttributes context_;
  double frameInterval_ = 1.0 / 60.0;
  bool loopRunning_ = true;
  double time_ = 0;
  std::vector<std::function<void()>> nextFrameWork_;
  std::unique_ptr<RenderDevice> device_;
  FileSystem files_;
  KeyValueStore store_;
  Random random_;
  Trace trace_;
  std::unique_ptr<Internals> internals_;
};

}  // namespace engine

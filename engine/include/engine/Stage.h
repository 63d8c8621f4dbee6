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
#include "engine/ViewGeometry.h"

namespace engine {

class GateSums;
class Scene;
class TextureCache;
class DrawnTextures;
class Node;

class Stage {
 public:
  /// The stage of the process, made on first use.
  static Stage& instance();

  /// The view's geometry: its pixels, the output it is shown in, the design space over it.
  ViewGeometry& view() { return view_; }
  const ViewGeometry& view() const { return view_; }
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
  /// Draws the running scene on the device (when there is one and the loop runs), first drawing
  /// again the pictures drawn at run time that the device lost, and performs the work queued for
  /// the next frame (picture saves).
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
  /// Shows `overlay` above the running scene, in place of one shown before. Touches the scene
  /// holds are cancelled; from now on every touch and key goes to the overlay alone, and it is
  /// advanced and drawn after the scene, across scene changes.
  void showOverlay(std::shared_ptr<Node> overlay);
  /// Takes the overlay away (safe from its own handlers); the scene hears the next touch.
  void closeOverlay();
  /// The overlay shown, or null.
  Node* overlay() const;

  // Input, fed by the backend or the replay runner in view pixels, each finger by its id. The
  // first finger down while none is held is the one single-finger listeners hear; a finger
  // that begins again drops what it held, and moves and ends of a finger not held do nothing.
  void touchBegan(Vec2 viewPixels, int finger = 0);
  void touchMoved(Vec2 viewPixels, int finger = 0);
  void touchEnded(Vec2 viewPixels, int finger = 0);
  void touchCancelled(Vec2 viewPixels, int finger = 0);
  void keyReleased(KeyCode key);

  // Services. Backends are set at start-up.
  void setRenderDevice(std::unique_ptr<RenderDevice> device);
  /// The drawing device, or null when none was set.
  RenderDevice* renderDevice() const { return device_.get(); }
  TextureCache& textures();
  /// The pictures drawn at run time, drawn again at the start of the frame after the device
  /// lost them.
  DrawnTextures& drawnTextures();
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
  /// The sums every grown-ups' gate of this launch asks, one source for the host's gates and
  /// the game's; the host hands them over at start-up, seeded from the platform's entropy unless
  /// the launch fixes a seed. Null until then: a gate without sums stays shut.
  void setGateSums(std::shared_ptr<GateSums> sums) { gateSums_ = std::move(sums); }
  const std::shared_ptr<GateSums>& gateSums() const { return gateSums_; }

  /// Drops the scene, the textures and the backends and restores every default (tests).
  void reset();

 private:
  Stage();
  ~Stage();
  /// Where touches and keys go: the overlay while one is shown, else the running scene.
  Node* inputRoot() const;
  /// Lets `finger` go and tells its claimers through `handler`.
  void endTouch(Vec2 viewPixels, int finger,
                std::function<void(const Touch&)> TouchListener::*handler);
  struct Internals;
  ViewGeometry view_;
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
  std::shared_ptr<GateSums> gateSums_;
  std::unique_ptr<Internals> internals_;
};

}  // namespace engine

#include "engine/Stage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/DrawnTextures.h"
#include "engine/HostDialogs.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// The host when none was installed: every method is missing.
class NoHost : public HostChannel {
 public:
  bool callStaticVoid(const std::string&, const std::string&, const std::string&) override {
    return false;
  }
  std::optional<bool> callStaticBoolean(const std::string&, const std::string&,
                                        const std::string&) override {
    return std::nullopt;
  }
};

// Writes the host lines of the trace and logs each missing method once.
class TracingHost : public HostChannel {
 public:
  void setInner(std::unique_ptr<HostChannel> inner) {
    inner_ = inner ? std::move(inner) : std::make_unique<NoHost>();
    reported_.clear();
  }
  bool callStaticVoid(const std::string& classPath, const std::string& method,
                      const std::string& signature) override {
    const bool found = inner_->callStaticVoid(classPath, method, signature);
    report(classPath, method, signature, found);
    return found;
  }
  std::optional<bool> callStaticBoolean(const std::string& classPath, const std::string& method,
                                        const std::string& signature) override {
    auto result = inner_->callStaticBoolean(classPath, method, signature);
    report(classPath, method, signature, result.has_value());
    return result;
  }
  bool callStaticWithText(const std::string& classPath, const std::string& method,
                          const std::string& signature, const std::string& text) override {
    const bool found = inner_->callStaticWithText(classPath, method, signature, text);
    report(classPath, method, signature, found);
    return found;
  }
  std::optional<std::string> callStaticString(const std::string& classPath,
                                              const std::string& method,
                                              const std::string& signature) override {
    auto result = inner_->callStaticString(classPath, method, signature);
    report(classPath, method, signature, result.has_value());
    return result;
  }

 private:
  void report(const std::string& classPath, const std::string& method, const std::string& signature,
              bool found) {
    Stage::instance().trace().record("host",
                                     method + " " + signature + (found ? " called" : " missing"));
    if (!found && reported_.insert(classPath + "." + method + signature).second) {
      log("host method %s.%s %s not found", classPath.c_str(), method.c_str(), signature.c_str());
    }
  }
  std::unique_ptr<HostChannel> inner_ = std::make_unique<NoHost>();
  std::set<std::string> reported_;
};

// A touch listener as the dispatcher remembers it between events: it hears nothing once its
// node is gone or has left the running scene.
struct ListenerRef {
  std::weak_ptr<Node> node;
  TouchListener* listener = nullptr;
};

// The nodes below `node` in draw order: children below (z < 0), the node, children above.
// Copies the parents' pointers, as the walk runs every frame.
void collectSubtree(const std::shared_ptr<Node>& node, std::vector<std::shared_ptr<Node>>& out) {
  const auto& kids = node->children();
  std::size_t i = 0;
  for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) collectSubtree(kids[i], out);
  out.push_back(node);
  for (; i < kids.size(); ++i) collectSubtree(kids[i], out);
}

// Every node of the tree in draw order.
void collectDrawOrder(Node& root, std::vector<std::shared_ptr<Node>>& out) {
  collectSubtree(root.shared_from_this(), out);
}

// Touch listeners topmost first: the reverse of the draw order. A node's own listeners come
// after those of its children above it and before those of its children below it; one node's
// listeners in the order they were added.
std::vector<ListenerRef> touchPriority(Node& root) {
  std::vector<std::shared_ptr<Node>> nodes;
  collectDrawOrder(root, nodes);
  std::vector<ListenerRef> out;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    for (const auto& l : (*it)->touchListeners()) out.push_back({*it, l.get()});
  }
  return out;
}

// The listener's node, held for the call, or null once it no longer hears input.
std::shared_ptr<Node> hearing(const ListenerRef& ref) {
  auto node = ref.node.lock();
  return node && node->isRunning() ? node : nullptr;
}

// Handlers are called through a copy: a handler may remove its own node or replace itself.
void deliver(const std::vector<ListenerRef>& claimers, const Touch& touch,
             std::function<void(const Touch&)> TouchListener::*handler, bool evenDisabled) {
  for (const auto& ref : claimers) {
    const auto node = hearing(ref);
    if (!node || !(evenDisabled || ref.listener->isEnabled())) continue;
    const auto fn = ref.listener->*handler;
    if (fn) fn(touch);
  }
}

// A finger the stage holds: where it went down and was last, and who claimed it.
struct HeldTouch {
  int finger = 0;
  Vec2 start;
  Vec2 last;
  // Single-finger listeners hear only this finger.
  bool primary = false;
  std::vector<ListenerRef> claimers;
};

HeldTouch* findTouch(std::vector<HeldTouch>& touches, int finger) {
  for (HeldTouch& held : touches) {
    if (held.finger == finger) return &held;
  }
  return nullptr;
}

}  // namespace

struct Stage::Internals {
  std::shared_ptr<Scene> running;
  std::shared_ptr<Scene> pending;
  TextureCache textures;
  DrawnTextures drawnTextures;
  Audio audio{nullptr};  // the recording backend until a real one is installed
  TracingHost host;
  std::shared_ptr<Node> overlay;
  // The fingers down, in the order they went down.
  std::vector<HeldTouch> touches;
  // The nodes a step advances, those with actions or timers, in draw order: a scene has
  // hundreds of nodes and a handful with work. Made from the trees' draw order (each node's
  // rank in it under `stepEpoch`) and kept while no tree changes; a node given work joins it at
  // its rank. Outside a step it holds only nodes that are in a tree, so dropping it never ends
  // a node early.
  std::vector<std::shared_ptr<Node>> stepNodes;
  std::uint64_t stepEpoch = 0;
  bool stepNodesValid = false;
  bool stepping = false;

  void listStepNodes() {
    unlistStepNodes();
    ++stepEpoch;
    std::size_t rank = 0;
    if (running) running->placeForStep(stepEpoch, rank, stepNodes);
    if (overlay) overlay->placeForStep(stepEpoch, rank, stepNodes);
    stepNodesValid = true;
  }
  void unlistStepNodes() {
    for (const auto& node : stepNodes) node->stepPlace().listed = false;
    stepNodes.clear();
  }
  // Nodes whose actions and timers have all ended leave the list until they are given more.
  void pruneStepNodes() {
    const auto idle = [](const std::shared_ptr<Node>& node) {
      if (node->hasActionsOrTimers()) return false;
      node->stepPlace().listed = false;
      return true;
    };
    stepNodes.erase(std::remove_if(stepNodes.begin(), stepNodes.end(), idle), stepNodes.end());
  }
  // The first listed node after `rank` in draw order.
  std::size_t nextAfter(std::size_t rank) const {
    const auto it = std::upper_bound(
        stepNodes.begin(), stepNodes.end(), rank,
        [](std::size_t r, const auto& node) { return r < node->stepPlace().rank; });
    return static_cast<std::size_t>(it - stepNodes.begin());
  }
  void gainedWork(Node& node) {
    Node::StepPlace& place = node.stepPlace();
    // A node not in the order the list was made from is not stepped until the list is made
    // again, as it was not in the trees when the step began.
    if (place.listed || place.epoch != stepEpoch || !(stepNodesValid || stepping)) return;
    stepNodes.insert(stepNodes.begin() + static_cast<std::ptrdiff_t>(nextAfter(place.rank)),
                     node.shared_from_this());
    place.listed = true;
  }
};

Stage& Stage::instance() {
  static Stage stage;
  return stage;
}

Stage::Stage() : internals_(std::make_unique<Internals>()) {
  trace_.setClock([this] { return time_; });
  setLogRecorder([this](const std::string& line) { trace_.record("log", line); });
}

Stage::~Stage() {
  setLogRecorder(nullptr);
  treeChanged();
  // Nodes hold textures, textures belong to the device: release them in that order.
  if (internals_->running) internals_->running->onExit();
  internals_->running.reset();
  internals_->pending.reset();
  internals_->textures.clear();
  device_.reset();
}

void Stage::requestContext(Application& app) {
  ContextAttributes attributes;
  app.configureContext(attributes);
  context_ = attributes;
}

void Stage::stopLoop() {
  loopRunning_ = false;
}

void Stage::startLoop() {
  loopRunning_ = true;
}

void Stage::step(float dt) {
  Internals& in = *internals_;
  if (!(dt >= 0) || std::isinf(dt)) {
    // A broken clock must not poison every timer and action for good.
    log("step: dt %g ignored", static_cast<double>(dt));
    dt = 0;
  }
  if (in.pending) {
    treeChanged();
    std::shared_ptr<Scene> old = std::move(in.running);
    in.running = std::move(in.pending);
    in.running->onEnter();
    const auto& kids = in.running->children();
    trace().record("scene", kids.empty() ? in.running->typeName() : kids.front()->typeName());
    old.reset();  // the old scene goes now, with everything on it
    in.textures.releaseUnused();
  }
  if (!loopRunning_) return;
  time_ += dt;
  if (!in.stepNodesValid) in.listStepNodes();
  // Only what was in the trees when the step began advances; what leaves them meanwhile is
  // kept until the step ends. A node given work during the step advances in it when its turn
  // is still to come, as every node of the trees is visited in draw order.
  in.stepping = true;
  std::size_t i = 0;
  while (i < in.stepNodes.size()) {
    Node& node = *in.stepNodes[i];
    const std::size_t listed = in.stepNodes.size();
    if (node.isRunning()) node.advance(dt);
    i = in.stepNodes.size() == listed ? i + 1 : in.nextAfter(node.stepPlace().rank);
  }
  in.stepping = false;
  if (in.stepNodesValid) {
    in.pruneStepNodes();
  } else {
    in.unlistStepNodes();
  }
}

void Stage::treeChanged() {
  Internals& in = *internals_;
  in.stepNodesValid = false;
  if (!in.stepping) in.unlistStepNodes();
}

void Stage::nodeGainedWork(Node& node) {
  internals_->gainedWork(node);
}

void Stage::draw() {
  if (!loopRunning_) return;
  if (device_) {
    // Before the frame begins: drawing a picture again is a drawing of its own.
    internals_->drawnTextures.restoreIfLost(*device_);
    const bool bars = view_.hasBars(view_.outputSize());
    device_->beginFrame(bars ? view_.letterboxColor() : Color4{0, 0, 0, 255});
    if (internals_->running) internals_->running->visit(*device_, Affine::identity(), 1.0f);
    if (internals_->overlay) internals_->overlay->visit(*device_, Affine::identity(), 1.0f);
  }
  std::vector<std::function<void()>> work = std::move(nextFrameWork_);
  nextFrameWork_.clear();
  for (auto& w : work) w();
  if (device_) device_->endFrame();
}

void Stage::runAtNextDraw(std::function<void()> work) {
  if (work) nextFrameWork_.push_back(std::move(work));
}

void Stage::runWithScene(std::shared_ptr<Scene> scene) {
  Internals& in = *internals_;
  if (!scene) {
    log("runWithScene: no scene given");
    return;
  }
  if (in.running || in.pending) {
    replaceScene(std::move(scene));
    return;
  }
  treeChanged();
  in.running = std::move(scene);
  in.running->onEnter();
  const auto& kids = in.running->children();
  trace().record("scene", kids.empty() ? in.running->typeName() : kids.front()->typeName());
}

void Stage::replaceScene(std::shared_ptr<Scene> scene) {
  Internals& in = *internals_;
  if (!scene) {
    log("replaceScene: no scene given; the running scene stays");
    return;
  }
  // From here on the old scene hears nothing and its timers and actions stand still; it is
  // released at the swap, after the handler that asked for this has returned.
  if (in.running && in.running->isRunning()) in.running->onExit();
  for (HeldTouch& held : in.touches) held.claimers.clear();
  treeChanged();
  in.pending = std::move(scene);
}

Scene* Stage::runningScene() const {
  return internals_->running.get();
}

void Stage::showOverlay(std::shared_ptr<Node> overlay) {
  if (!overlay) return;
  closeOverlay();
  // A finger already down belongs to the scene and must not land there as a tap, nor count in
  // the overlay: only a touch that begins from now on does.
  while (!internals_->touches.empty()) {
    const HeldTouch& held = internals_->touches.front();
    touchCancelled(held.last, held.finger);
  }
  treeChanged();
  internals_->overlay = std::move(overlay);
  internals_->overlay->onEnter();
}

void Stage::closeOverlay() {
  Internals& in = *internals_;
  if (!in.overlay) return;
  for (HeldTouch& held : in.touches) held.claimers.clear();
  // A handler of the overlay may be what closes it: the dispatch holds the node for the call.
  in.overlay->onExit();
  treeChanged();
  in.overlay.reset();
}

Node* Stage::overlay() const {
  return internals_->overlay.get();
}

Node* Stage::inputRoot() const {
  const Internals& in = *internals_;
  if (in.overlay) return in.overlay.get();
  return in.running && in.running->isRunning() ? in.running.get() : nullptr;
}

void Stage::touchBegan(Vec2 viewPixels, int finger) {
  Internals& in = *internals_;
  auto& touches = in.touches;
  touches.erase(std::remove_if(touches.begin(), touches.end(),
                               [finger](const HeldTouch& t) { return t.finger == finger; }),
                touches.end());
  const bool primary =
      std::none_of(touches.begin(), touches.end(), [](const HeldTouch& t) { return t.primary; });
  touches.push_back({finger, viewPixels, viewPixels, primary, {}});
  Node* root = inputRoot();
  if (!root) return;
  const std::vector<ListenerRef> order = touchPriority(*root);
  const Touch touch{finger, viewPixels, viewPixels};
  std::vector<ListenerRef> claimers;
  for (const auto& ref : order) {
    const auto node = hearing(ref);
    if (!node || !ref.listener->isEnabled() || !ref.listener->onBegan) continue;
    if (!primary && !ref.listener->hearsEveryFinger()) continue;
    const auto onBegan = ref.listener->onBegan;
    if (!onBegan(touch)) continue;
    // The handler may have replaced the scene: then the claim is void.
    if (hearing(ref)) claimers.push_back(ref);
    if (ref.listener->swallowsTouches()) break;
  }
  // A handler may have ended touches or begun this finger again: find it afresh.
  if (HeldTouch* held = findTouch(internals_->touches, finger))
    held->claimers = std::move(claimers);
}

// A disabled listener hears no moves, but the end of a touch it claimed still reaches it.
void Stage::touchMoved(Vec2 viewPixels, int finger) {
  HeldTouch* held = findTouch(internals_->touches, finger);
  if (!held) return;
  held->last = viewPixels;
  const std::vector<ListenerRef> claimers = held->claimers;  // a handler may end the claims
  deliver(claimers, {finger, viewPixels, held->start}, &TouchListener::onMoved, false);
}

void Stage::touchEnded(Vec2 viewPixels, int finger) {
  endTouch(viewPixels, finger, &TouchListener::onEnded);
}

void Stage::touchCancelled(Vec2 viewPixels, int finger) {
  endTouch(viewPixels, finger, &TouchListener::onCancelled);
}

void Stage::endTouch(Vec2 viewPixels, int finger,
                     std::function<void(const Touch&)> TouchListener::*handler) {
  HeldTouch* held = findTouch(internals_->touches, finger);
  if (!held) return;
  const std::vector<ListenerRef> claimers = std::move(held->claimers);
  const Vec2 start = held->start;
  auto& touches = internals_->touches;
  touches.erase(touches.begin() + (held - touches.data()));
  deliver(claimers, {finger, viewPixels, start}, handler, true);
}

void Stage::keyReleased(KeyCode key) {
  Node* root = inputRoot();
  if (!root) return;
  std::vector<std::pair<std::weak_ptr<Node>, KeyListener*>> listeners;
  // Topmost first, like touches; every enabled listener hears the key.
  std::vector<std::shared_ptr<Node>> all;
  collectDrawOrder(*root, all);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    for (const auto& l : (*it)->keyListeners()) listeners.emplace_back(*it, l.get());
  }
  for (const auto& [weak, listener] : listeners) {
    const auto node = weak.lock();
    if (!node || !node->isRunning() || !listener->isEnabled()) continue;
    const auto onReleased = listener->onReleased;
    if (onReleased) onReleased(key);
  }
}

void Stage::setRenderDevice(std::unique_ptr<RenderDevice> device) {
  internals_->textures.clear();
  internals_->drawnTextures.clear();
  device_ = std::move(device);
}

KeyValueStore& Stage::store() {
  const Application* app = Application::instance();
  if (!store_.isOpen() && app) {
    store_.open(files_.storage(), files_.writablePath() + KeyValueStore::kFileName,
                app->names().shortName);
  }
  return store_;
}

TextureCache& Stage::textures() {
  return internals_->textures;
}

DrawnTextures& Stage::drawnTextures() {
  return internals_->drawnTextures;
}

Audio& Stage::audio() {
  return internals_->audio;
}

void Stage::setHostChannel(std::unique_ptr<HostChannel> host) {
  internals_->host.setInner(std::move(host));
}

HostChannel& Stage::host() {
  return internals_->host;
}

void Stage::reset() {
  Internals& in = *internals_;
  closeOverlay();
  if (in.running && in.running->isRunning()) in.running->onExit();
  treeChanged();
  in.running.reset();
  in.pending.reset();
  in.touches.clear();
  in.textures.clear();
  in.drawnTextures.clear();
  in.audio.setBackend(nullptr);
  in.host.setInner(nullptr);
  device_.reset();
  nextFrameWork_.clear();
  view_ = ViewGeometry{};
  showStats_ = false;
  context_ = {};
  frameInterval_ = 1.0 / 60.0;
  loopRunning_ = true;
  time_ = 0;
  files_ = FileSystem{};
  store_ = KeyValueStore{};
  random_.reseed(1);
  gateSums_.reset();
  trace_.setSink({});
}

}  // namespace engine

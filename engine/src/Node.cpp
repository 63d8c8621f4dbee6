#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <typeinfo>

#include "engine/Log.h"
#include "engine/Render.h"
#include "engine/Stage.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {
// Accumulated time may fall short of a due time by rounding alone; this much counts as due.
constexpr double kTimeSlack = 1e-6;
}  // namespace

struct Node::Timer {
  std::string key;
  std::function<void(float)> fn;
  double interval = 0;
  double elapsed = 0;
  bool once = false;
  bool dead = false;
};

struct Node::State {
  // Null entries are actions finished or stopped during a pass; they are dropped after it.
  std::vector<ActionPtr> actions;
  std::vector<std::unique_ptr<Timer>> timers;
  std::vector<std::unique_ptr<TouchListener>> touchListeners;
  std::vector<std::unique_ptr<KeyListener>> keyListeners;
  // Above zero while actions or timers are being walked: removals only mark.
  int passDepth = 0;
  // Whether anything is marked: most passes end nothing, and then drop nothing.
  bool anyEnded = false;

  void endAction(ActionPtr& action) {
    action = nullptr;
    anyEnded = true;
  }
  void endTimer(Timer& timer) {
    timer.dead = true;
    anyEnded = true;
  }
  void dropFinished() {
    if (passDepth > 0 || !anyEnded) return;
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [](const std::unique_ptr<Timer>& t) { return t->dead; }),
                 timers.end());
    anyEnded = false;
  }
  Timer* liveTimer(const std::string& key) const {
    for (const auto& t : timers) {
      if (!t->dead && t->key == key) return t.get();
    }
    return nullptr;
  }
};

namespace {

std::size_t liveNodes = 0;

// One <source-name> (a length, then that many characters) at `at`, which it passes.
std::optional<std::string_view> sourceName(std::string_view mangled, std::size_t& at) {
  std::size_t length = 0;
  const std::size_t digits = at;
  while (at < mangled.size() && mangled[at] >= '0' && mangled[at] <= '9') {
    length = length * 10 + static_cast<std::size_t>(mangled[at++] - '0');
  }
  if (at == digits || length == 0 || length > mangled.size() - at) return std::nullopt;
  const std::string_view name = mangled.substr(at, length);
  at += length;
  return name;
}

// The last name of a plain or nested class name ("N" names "E") that fills `mangled` from
// `at` on; a local class may end in a discriminator ("_" and a number).
std::optional<std::string_view> lastNameToEnd(std::string_view mangled, std::size_t at) {
  const bool nested = at < mangled.size() && mangled[at] == 'N';
  if (nested) ++at;
  std::optional<std::string_view> last;
  while (at < mangled.size() && mangled[at] >= '0' && mangled[at] <= '9') {
    last = sourceName(mangled, at);
    if (!last || !nested) break;
  }
  if (nested && !(at < mangled.size() && mangled[at++] == 'E')) return std::nullopt;
  if (at < mangled.size() && mangled[at] == '_') at = mangled.size();
  if (!last || at != mangled.size()) return std::nullopt;
  return last;
}

}  // namespace

std::optional<std::string_view> innermostClassName(std::string_view mangled) {
  if (mangled.empty() || mangled[0] != 'Z') return lastNameToEnd(mangled, 0);
  // A class local to a function: its name follows the "E" that ends the function's.
  for (std::size_t end = mangled.rfind('E'); end != std::string_view::npos && end > 0;
       end = mangled.rfind('E', end - 1)) {
    if (auto name = lastNameToEnd(mangled, end + 1)) return name;
  }
  return std::nullopt;
}

Node::Node() : state_(std::make_unique<State>()) {
  ++liveNodes;
}

Node::~Node() {
  for (auto& child : children_) child->parent_ = nullptr;
  --liveNodes;
}

std::size_t Node::liveCount() {
  return liveNodes;
}

std::shared_ptr<Node> Node::create() {
  auto node = std::make_shared<Node>();
  return node->init() ? node : nullptr;
}

bool Node::init() {
  return true;
}

std::string Node::typeName() const {
  const char* mangled = typeid(*this).name();
  const auto name = innermostClassName(mangled);
  return name ? std::string(*name) : std::string(mangled);
}

template <typename T>
void Node::setTransformField(T& field, T value) {
  // Bit for bit, as kept draws are only what drawing again would make.
  if (std::memcmp(&field, &value, sizeof value) == 0) return;
  field = value;
  transformChanged();
}

void Node::setPosition(Vec2 position) {
  setTransformField(position_, position);
}
void Node::setPositionX(float x) {
  setTransformField(position_.x, x);
}
void Node::setPositionY(float y) {
  setTransformField(position_.y, y);
}
void Node::setAnchorPoint(Vec2 anchor) {
  setTransformField(anchor_, anchor);
}
void Node::setContentSize(Size size) {
  setTransformField(contentSize_, size);
}
void Node::setScale(float scale) {
  setScale(scale, scale);
}
void Node::setScale(float scaleX, float scaleY) {
  setTransformField(scaleX_, scaleX);
  setTransformField(scaleY_, scaleY);
}
void Node::setScaleX(float scaleX) {
  setTransformField(scaleX_, scaleX);
}
void Node::setScaleY(float scaleY) {
  setTransformField(scaleY_, scaleY);
}
void Node::setRotation(float degrees) {
  setTransformField(rotation_, degrees);
}

void Node::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  drawChanged();
}

void Node::setOpacity(std::uint8_t opacity) {
  if (opacity_ == opacity) return;
  opacity_ = opacity;
  drawChanged();
}

void Node::setColor(Color3 color) {
  if (color_ == color) return;
  color_ = color;
  drawChanged();
}

void Node::transformChanged() {
  transformDirty_ = true;
  worldDirty_ = true;
  drawChanged();
}

void Node::drawChanged() {
  selfChanged_ = true;
  if (drawDirty_) return;
  drawDirty_ = true;
  // A clean node has only clean nodes below it, so the marking stops at the first marked one.
  for (Node *child = this, *parent = parent_; parent; child = parent, parent = parent->parent_) {
    parent->changedChildren_.emplace_back(0, child);
    if (parent->drawDirty_) return;
    parent->drawDirty_ = true;
  }
}

void Node::refreshTransform() const {
  const Vec2 pivot{anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
  const Vec2 placed = pivotOnly_ ? position_ + pivot : position_;
  const Affine turnAndScale =
      Affine::rotationClockwise(rotation_) * Affine::scaling(scaleX_, scaleY_);
  toParent_ = Affine::translation(placed.x, placed.y) * turnAndScale *
              Affine::translation(-pivot.x, -pivot.y);
  box_ = toParent_.applyToRect({{0, 0}, contentSize_});
  transformDirty_ = false;
}

Affine Node::nodeToParentTransform() const {
  if (transformDirty_) refreshTransform();
  return toParent_;
}

Affine Node::nodeToWorldTransform() const {
  Affine world = nodeToParentTransform();
  for (const Node* p = parent_; p; p = p->parent_) world = p->nodeToParentTransform() * world;
  return world;
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
  return nodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
  return nodeToWorldTransform().apply(nodePoint);
}

Rect Node::boundingBox() const {
  if (transformDirty_) refreshTransform();
  return box_;
}

void Node::addChild(std::shared_ptr<Node> child, int z) {
  if (!child || child.get() == this) return;
  if (child->parent_) {
    log("addChild: a %s already has a parent; not added again", child->typeName().c_str());
    return;
  }
  auto& kids = children_;
  // After every child of the same or lower z: order of adding breaks ties.
  const auto at = std::upper_bound(kids.begin(), kids.end(), z,
                                   [](int zOrder, const auto& c) { return zOrder < c->z_; });
  child->z_ = z;
  child->parent_ = this;
  child->worldDirty_ = true;
  Node* added = child.get();
  kids.insert(at, std::move(child));
  drawChanged();
  Stage::instance().treeChanged();
  if (running_) added->onEnter();
}

void Node::removeChild(Node* child) {
  auto& kids = children_;
  const auto it =
      std::find_if(kids.begin(), kids.end(), [child](const auto& c) { return c.get() == child; });
  if (it == kids.end()) return;
  std::shared_ptr<Node> keep = *it;  // released only once the list is consistent again
  kids.erase(it);
  drawChanged();
  Stage::instance().treeChanged();
  if (keep->running_) keep->onExit();
  keep->parent_ = nullptr;
}

void Node::removeFromParent() {
  if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
  std::vector<std::shared_ptr<Node>> kids = std::move(children_);
  children_.clear();
  drawChanged();
  Stage::instance().treeChanged();
  for (auto& child : kids) {
    if (child->running_) child->onExit();
    child->parent_ = nullptr;
  }
}

const std::vector<std::shared_ptr<Node>>& Node::children() const {
  return children_;
}

void Node::runAction(ActionPtr action) {
  if (!action) return;
  action->start(*this);
  state_->actions.push_back(std::move(action));
  gainedWork();
}

void Node::stopAllActions() {
  std::vector<ActionPtr> stopped;
  for (auto& a : state_->actions) {
    if (a) stopped.push_back(std::move(a));
    state_->endAction(a);
  }
  state_->dropFinished();
  for (auto& a : stopped) a->stop();
}

int Node::numberOfRunningActions() const {
  return static_cast<int>(std::count_if(state_->actions.begin(), state_->actions.end(),
                                        [](const ActionPtr& a) { return a && !a->isDone(); }));
}

void Node::schedule(std::function<void(float)> fn, float seconds, const std::string& key) {
  unschedule(key);
  auto timer = std::make_unique<Timer>();
  timer->key = key;
  timer->fn = std::move(fn);
  timer->interval = seconds;
  state_->timers.push_back(std::move(timer));
  gainedWork();
}

void Node::scheduleOnce(std::function<void(float)> fn, float seconds, const std::string& key) {
  if (state_->liveTimer(key)) return;
  auto timer = std::make_unique<Timer>();
  timer->key = key;
  timer->fn = std::move(fn);
  timer->interval = seconds;
  timer->once = true;
  state_->timers.push_back(std::move(timer));
  gainedWork();
}

void Node::unschedule(const std::string& key) {
  for (auto& t : state_->timers) {
    if (t->key == key) state_->endTimer(*t);
  }
  state_->dropFinished();
}

void Node::unscheduleAll() {
  for (auto& t : state_->timers) state_->endTimer(*t);
  state_->dropFinished();
}

bool Node::isScheduled(const std::string& key) const {
  return state_->liveTimer(key) != nullptr;
}

TouchListener* Node::addTouchListener(std::unique_ptr<TouchListener> listener) {
  if (!listener) return nullptr;
  state_->touchListeners.push_back(std::move(listener));
  return state_->touchListeners.back().get();
}

KeyListener* Node::addKeyListener(std::unique_ptr<KeyListener> listener) {
  if (!listener) return nullptr;
  state_->keyListeners.push_back(std::move(listener));
  return state_->keyListeners.back().get();
}

const std::vector<std::unique_ptr<TouchListener>>& Node::touchListeners() const {
  return state_->touchListeners;
}

const std::vector<std::unique_ptr<KeyListener>>& Node::keyListeners() const {
  return state_->keyListeners;
}

void Node::draw(RenderDevice& device, const Affine& world, float opacity) {
  (void)device;
  (void)world;
  (void)opacity;
}

void Node::visit(RenderDevice& device, const Affine& parentWorld, float parentOpacity) {
  // Entered from outside the walk (a scene, a node drawn into a picture), the parent's world is
  // not known to be the one the kept world was made from; version 0 then marks it unknown to
  // the next walk through the parent.
  worldDirty_ = true;
  visitWithin(device, parentWorld, 0, parentOpacity);
}

void Node::updateWorld(const Affine& parentWorld, std::uint64_t parentVersion) {
  if (!worldDirty_ && parentVersion == parentVersionSeen_) return;
  const Affine world = parentWorld * nodeToParentTransform();
  // Bit for bit: what is kept is exactly what would be made again.
  if (std::memcmp(&world, &world_, sizeof world) != 0) {
    world_ = world;
    ++worldVersion_;
  }
  parentVersionSeen_ = parentVersion;
  worldDirty_ = false;
}

bool Node::keptUnder(const Affine& parentWorld, float parentOpacity) const {
  return std::memcmp(&parentWorld, &keptParentWorld_, sizeof parentWorld) == 0 &&
         std::memcmp(&parentOpacity, &keptParentOpacity_, sizeof parentOpacity) == 0;
}

void Node::visitWithin(RenderDevice& device, const Affine& parentWorld, std::uint64_t parentVersion,
                       float parentOpacity) {
  if (!visible_) {
    // Clean while hidden, so that showing it again marks its parents; drawn afresh then.
    drawDirty_ = false;
    selfChanged_ = true;
    changedChildren_.clear();
    return;
  }
  const bool sameInputs = keptUnder(parentWorld, parentOpacity);
  if (!drawDirty_ && sameInputs && device.drawKept(kept_)) return;
  const bool onlyChildren = !selfChanged_ && sameInputs && device.canDrawKept(kept_);
  keptParentWorld_ = parentWorld;
  keptParentOpacity_ = parentOpacity;
  kept_ = device.keepFromNow();
  updateWorld(parentWorld, parentVersion);
  const float opacity = parentOpacity * static_cast<float>(opacity_) / 255.0f;
  if (onlyChildren) {
    drawChangedChildren(device, opacity);
  } else {
    drawAll(device, opacity);
  }
  drawDirty_ = false;
  selfChanged_ = false;
  changedChildren_.clear();
  device.keepUntilNow(kept_);
}

void Node::drawChild(RenderDevice& device, Node& child, std::uint32_t key, const Affine& world,
                     std::uint64_t worldVersion, float opacity, std::vector<KeptPart>& parts) {
  child.visitWithin(device, world, worldVersion, opacity);
  if (child.kept_.end > child.kept_.begin) parts.push_back({&child, key, child.kept_});
}

void Node::drawOwn(RenderDevice& device, std::uint32_t key, float opacity,
                   std::vector<KeptPart>& parts) {
  KeptDraws own = device.keepFromNow();
  draw(device, world_, opacity);
  device.keepUntilNow(own);
  if (own.end > own.begin) parts.push_back({nullptr, key, own});
}

void Node::drawAll(RenderDevice& device, float opacity) {
  keptParts_.clear();
  const auto& kids = children_;
  std::uint32_t i = 0;
  for (; i < kids.size() && kids[i]->z_ < 0; ++i) {
    drawChild(device, *kids[i], 2 * i + 1, world_, worldVersion_, opacity, keptParts_);
  }
  drawOwn(device, 2 * i, opacity, keptParts_);
  for (; i < kids.size(); ++i) {
    drawChild(device, *kids[i], 2 * i + 1, world_, worldVersion_, opacity, keptParts_);
  }
}

void Node::drawChangedChildren(RenderDevice& device, float opacity) {
  // The changed children by their place in the draw order.
  for (auto& [key, child] : changedChildren_) {
    const Node* changed = child;
    const auto at = std::find_if(children_.begin(), children_.end(),
                                 [changed](const auto& c) { return c.get() == changed; });
    key = 2 * static_cast<std::uint32_t>(at - children_.begin()) + 1;
  }
  std::sort(changedChildren_.begin(), changedChildren_.end());
  // Kept in a second list of this node's, so that a frame makes no new lists.
  std::vector<KeptPart>& parts = nextKeptParts_;
  parts.clear();
  // Unchanged parts that lay together in the frame before are drawn again in one go: those from
  // `waiting` on, still named by where they were then.
  std::size_t waiting = 0;
  auto drawWaiting = [&] {
    if (waiting == parts.size()) return;
    const std::uint32_t from = parts[waiting].draws.begin;
    const std::uint32_t to = device.keepFromNow().begin;
    KeptDraws together{parts[waiting].draws.frame, from, parts.back().draws.end};
    if (device.drawKept(together)) {
      for (std::size_t i = waiting; i < parts.size(); ++i) {
        KeptDraws& draws = parts[i].draws;
        draws = {together.frame, to + (draws.begin - from), to + (draws.end - from)};
      }
    } else {
      const std::vector<KeptPart> again(parts.begin() + static_cast<std::ptrdiff_t>(waiting),
                                        parts.end());
      parts.resize(waiting);
      for (const KeptPart& part : again) drawPart(device, part, opacity, parts);
    }
    waiting = parts.size();
  };
  auto next = changedChildren_.begin();
  const auto end = changedChildren_.end();
  auto drawNextChanged = [&] {
    drawWaiting();
    const auto [key, child] = *next;
    // Named more than once, or gone from the children meanwhile (a change of its own).
    while (next != end && next->second == child) ++next;
    if (key < 2 * children_.size()) {
      drawChild(device, *child, key, world_, worldVersion_, opacity, parts);
    }
    waiting = parts.size();
  };
  for (const KeptPart& part : keptParts_) {
    while (next != end && next->first < part.key) drawNextChanged();
    if (next != end && next->first == part.key) {
      drawNextChanged();
      continue;
    }
    if (waiting < parts.size() && parts.back().draws.end != part.draws.begin) drawWaiting();
    parts.push_back(part);
  }
  while (next != end) drawNextChanged();
  drawWaiting();
  keptParts_.swap(parts);
}

void Node::drawPart(RenderDevice& device, const KeptPart& part, float opacity,
                    std::vector<KeptPart>& parts) {
  if (part.child) {
    drawChild(device, *part.child, part.key, world_, worldVersion_, opacity, parts);
  } else {
    drawOwn(device, part.key, opacity, parts);
  }
}

void Node::advance(float dt) {
  State& s = *state_;
  if (!running_ || (s.actions.empty() && s.timers.empty())) return;
  ++s.passDepth;
  // Only what existed when the pass began advances; anything added starts next frame.
  const std::size_t actionCount = s.actions.size();
  for (std::size_t i = 0; i < actionCount && running_; ++i) {
    ActionPtr action = s.actions[i];
    if (!action) continue;
    action->step(dt);
    if (action->isDone()) {
      if (s.actions[i] == action) s.endAction(s.actions[i]);
      action->stop();
    }
  }
  const std::size_t timerCount = s.timers.size();
  for (std::size_t i = 0; i < timerCount && running_; ++i) {
    Timer& t = *s.timers[i];
    if (t.dead) continue;
    t.elapsed += dt;
    if (t.once) {
      if (t.elapsed + kTimeSlack >= t.interval) {
        s.endTimer(t);
        t.fn(static_cast<float>(t.elapsed));
      }
    } else if (t.interval <= 0) {
      t.fn(dt);
    } else {
      while (!t.dead && running_ && t.elapsed + kTimeSlack >= t.interval) {
        t.elapsed -= t.interval;
        t.fn(static_cast<float>(t.interval));
      }
    }
  }
  --s.passDepth;
  s.dropFinished();
}

bool Node::hasActionsOrTimers() const {
  return !state_->actions.empty() || !state_->timers.empty();
}

void Node::placeForStep(std::uint64_t epoch, std::size_t& rank,
                        std::vector<std::shared_ptr<Node>>& listed) {
  // Every node of the trees passes here whenever one changes, most of them leaves: those are
  // placed without a call of their own.
  const auto place = [epoch, &rank, &listed](Node& node) {
    if (node.children_.empty()) {
      node.placeAlone(epoch, rank, listed);
    } else {
      node.placeForStep(epoch, rank, listed);
    }
  };
  const std::shared_ptr<Node>* kid = children_.data();
  const std::shared_ptr<Node>* const end = kid + children_.size();
  for (; kid != end && (*kid)->z_ < 0; ++kid) place(**kid);
  placeAlone(epoch, rank, listed);
  for (; kid != end; ++kid) place(**kid);
}

void Node::placeAlone(std::uint64_t epoch, std::size_t& rank,
                      std::vector<std::shared_ptr<Node>>& listed) {
  stepPlace_ = {rank++, epoch, !state_->actions.empty() || !state_->timers.empty()};
  if (stepPlace_.listed) listFor(listed);
}

void Node::listFor(std::vector<std::shared_ptr<Node>>& listed) {
  listed.push_back(shared_from_this());
}

void Node::gainedWork() {
  if (!stepPlace_.listed) Stage::instance().nodeGainedWork(*this);
}

void Node::onEnter() {
  running_ = true;
  auto& kids = children_;
  for (std::size_t i = 0; i < kids.size(); ++i) kids[i]->onEnter();
}

void Node::onExit() {
  running_ = false;
  auto& kids = children_;
  for (std::size_t i = 0; i < kids.size(); ++i) kids[i]->onExit();
}

// Sprite

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
  auto sprite = std::make_shared<Sprite>();
  return sprite->initWithFile(file) ? sprite : nullptr;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture,
                                                  const std::string& name) {
  auto sprite = std::make_shared<Sprite>();
  if (!texture || !sprite->Node::init()) return nullptr;
  sprite->setAnchorPoint({0.5f, 0.5f});
  sprite->file_ = name;
  sprite->setContentSize(texture->size());
  sprite->texture_ = std::move(texture);
  return sprite;
}

bool Sprite::initWithFile(const std::string& file) {
  if (!Node::init()) return false;
  setAnchorPoint({0.5f, 0.5f});
  setPicture(file);
  return true;
}

void Sprite::setPicture(const std::string& file) {
  file_ = file;
  texture_ = Stage::instance().textures().get(file);
  setContentSize(texture_ ? texture_->size() : Size{});
  drawChanged();
}

void Sprite::draw(RenderDevice& device, const Affine& world, float opacity) {
  if (!texture_ || opacity <= 0) return;
  const Color3 tint = color();
  const auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255));
  device.drawTexture(*texture_, world, {tint.r, tint.g, tint.b, alpha}, BlendFunc{});
}

// Layer and Scene

std::shared_ptr<Layer> Layer::create() {
  auto layer = std::make_shared<Layer>();
  return layer->init() ? layer : nullptr;
}

bool Layer::init() {
  if (!Node::init()) return false;
  setAnchorAsPivotOnly(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Stage::instance().view().windowSize());
  return true;
}

std::shared_ptr<Scene> Scene::create() {
  auto scene = std::make_shared<Scene>();
  return scene->init() ? scene : nullptr;
}

bool Scene::init() {
  if (!Node::init()) return false;
  setAnchorAsPivotOnly(true);
  setAnchorPoint({0.5f, 0.5f});
  setContentSize(Stage::instance().view().windowSize());
  return true;
}

}  // namespace engine

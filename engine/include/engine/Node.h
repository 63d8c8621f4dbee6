// The scene graph: nodes with a full 2D affine transform, z-ordered children, actions, timers and
// input listeners. Children are owned by their parent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"
#include "engine/Input.h"
#include "engine/Render.h"

namespace engine {

class RenderDevice;
class Texture;

/// The innermost name of a class from its Itanium-mangled name (`typeid(T).name()`): "Sprite"
/// for "N6engine6SpriteE", "Probe" for a class local to a function; nothing for other forms
/// (templates).
std::optional<std::string_view> innermostClassName(std::string_view mangled);

/// Base of everything in a scene. Position is in the parent's space; rotation in degrees
/// clockwise; the anchor is a fraction of the content size and is the point that sits on the
/// position and about which the node scales and turns.
class Node : public std::enable_shared_from_this<Node> {
 public:
  Node();
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  /// A plain node, or null when `init` fails.
  static std::shared_ptr<Node> create();
  /// Nodes alive in the process now, of every type (for soaks that look for leaks).
  static std::size_t liveCount();
  /// Builds the node after construction; factories return null when it returns false.
  virtual bool init();

  // Transform and appearance.
  void setPosition(Vec2 position);
  void setPosition(float x, float y) { setPosition({x, y}); }
  Vec2 position() const { return position_; }
  void setPositionX(float x);
  void setPositionY(float y);
  void setAnchorPoint(Vec2 anchor);
  Vec2 anchorPoint() const { return anchor_; }
  void setContentSize(Size size);
  Size contentSize() const { return contentSize_; }
  void setScale(float scale);
  void setScale(float scaleX, float scaleY);
  void setScaleX(float scaleX);
  void setScaleY(float scaleY);
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  void setRotation(float degrees);
  float rotation() const { return rotation_; }
  void setVisible(bool visible);
  bool isVisible() const { return visible_; }
  /// 0 (transparent) to 255 (opaque); multiplies down through children when drawn.
  void setOpacity(std::uint8_t opacity);
  std::uint8_t opacity() const { return opacity_; }
  /// Multiplies the picture's colours (white: unchanged).
  void setColor(Color3 color);
  Color3 color() const { return color_; }
  void setTag(int tag) { tag_ = tag; }
  int tag() const { return tag_; }

  /// Maps this node's own space to its parent's.
  Affine nodeToParentTransform() const;
  /// Maps this node's own space to the scene's (design) space, through every parent.
  Affine nodeToWorldTransform() const;
  /// A design-space point in this node's own space.
  Vec2 convertToNodeSpace(Vec2 worldPoint) const;
  /// A point of this node's own space in design space.
  Vec2 convertToWorldSpace(Vec2 nodePoint) const;
  /// Axis-aligned box of the content rectangle in the parent's space, edges inclusive.
  Rect boundingBox() const;

  // Children, drawn in ascending z and, within one z, in the order they were added.
  void addChild(std::shared_ptr<Node> child, int z = 0);
  /// Takes `child` out (it leaves the running scene and is released unless held elsewhere).
  void removeChild(Node* child);
  /// Takes this node out of its parent; nothing when it has none.
  void removeFromParent();
  /// Takes every child out, as removeChild does.
  void removeAllChildren();
  /// Children in draw order.
  const std::vector<std::shared_ptr<Node>>& children() const;
  /// The parent, or null for a root or a node not yet added.
  Node* parent() const { return parent_; }
  /// The z given to addChild (0 until added).
  int localZOrder() const { return z_; }

  // Actions.
  /// Starts `action` on this node; it advances from the next frame.
  void runAction(ActionPtr action);
  /// Stops every running action where it stands.
  void stopAllActions();
  /// Running actions, counting a running sequence or group as one.
  int numberOfRunningActions() const;

  // Timers, advanced only while the node is in the running scene and the frame loop runs.
  /// Calls `fn(dt)` every `seconds` under `key`; replaces an earlier timer of that key.
  void schedule(std::function<void(float)> fn, float seconds, const std::string& key);
  /// Calls `fn` once after `seconds` under `key`. While a call of that key is pending, this
  /// keeps the pending call and its first due time.
  void scheduleOnce(std::function<void(float)> fn, float seconds, const std::string& key);
  /// Ends the timer of `key`, pending once-calls included (safe from inside a timer).
  void unschedule(const std::string& key);
  /// Ends every timer of this node.
  void unscheduleAll();
  /// True while a timer of `key` is live.
  bool isScheduled(const std::string& key) const;

  // Input. Listeners live as long as this node and hear input only while it is in the running
  // scene; their priority is this node's place in the draw order.
  /// Registers a touch listener; returns it for enabling, disabling and keeping as a member.
  TouchListener* addTouchListener(std::unique_ptr<TouchListener> listener);
  /// Registers a key listener; returns it, like addTouchListener.
  KeyListener* addKeyListener(std::unique_ptr<KeyListener> listener);

  /// True while the node belongs to the running scene.
  bool isRunning() const { return running_; }

  /// The name the scene dump and the trace give this node: the class name without namespace
  /// ("Sprite"), unless the class names itself, as one whose name replays rely on does.
  virtual std::string typeName() const;
  /// The picture file name as the game asked for it, or empty (for the scene dump).
  virtual std::string pictureName() const { return {}; }
  /// Draws this node alone (not its children) with its world transform and the opacity
  /// accumulated from its parents. What it draws must follow from the node's setters: a
  /// subclass that draws from state of its own calls drawChanged() when that changes.
  virtual void draw(RenderDevice& device, const Affine& world, float opacity);
  /// Draws this node and its children in draw order, if visible. A subtree in which nothing
  /// changed since the frame before, under the same parent transform and opacity, repeats the
  /// draws the device kept of it.
  void visit(RenderDevice& device, const Affine& parentWorld, float parentOpacity);

  /// Called by the stage once per frame: advances this node's timers and actions by `dt`.
  void advance(float dt);
  /// True while the node holds actions or timers (finished ones not yet dropped included).
  bool hasActionsOrTimers() const;
  /// Where the stage's step list holds this node: its place in the draw order the list was
  /// made from (`epoch` names that order), and whether it is on the list. Kept by the stage.
  struct StepPlace {
    std::size_t rank = 0;
    std::uint64_t epoch = 0;
    bool listed = false;
  };
  StepPlace& stepPlace() { return stepPlace_; }
  /// Places this node and those below it in draw order under `epoch`, from `rank` on, and
  /// appends those with actions or timers to `listed`. The stage makes its step list so.
  void placeForStep(std::uint64_t epoch, std::size_t& rank,
                    std::vector<std::shared_ptr<Node>>& listed);
  /// Called by the stage when the node joins or leaves the running scene.
  virtual void onEnter();
  /// Called when the node leaves the running scene: from then on it hears no input and its
  /// timers and actions stand still.
  virtual void onExit();

 protected:
  /// With this on, the anchor is only the pivot of scale and rotation, and the position places
  /// the lower-left corner of the content (layers and scenes).
  void setAnchorAsPivotOnly(bool pivotOnly) {
    pivotOnly_ = pivotOnly;
    transformChanged();
  }
  /// What this node draws changed: the next frame draws it and its parents afresh.
  void drawChanged();

 public:
  /// This node's listeners in the order they were added (for the stage's dispatch).
  const std::vector<std::unique_ptr<TouchListener>>& touchListeners() const;
  const std::vector<std::unique_ptr<KeyListener>>& keyListeners() const;

 private:
  struct Timer;
  struct State;
  void refreshTransform() const;
  void transformChanged();
  /// Sets a field of the transform, which changes only if the value differs bit for bit.
  template <typename T>
  void setTransformField(T& field, T value);
  /// Makes the world transform current for a parent's world of version `parentVersion`.
  void updateWorld(const Affine& parentWorld, std::uint64_t parentVersion);
  /// True when the draws kept of this subtree were made under `parentWorld` and `parentOpacity`.
  bool keptUnder(const Affine& parentWorld, float parentOpacity) const;
  /// Draws the children and this node afresh, keeping each one's draws.
  void drawAll(RenderDevice& device, float opacity);
  /// Draws the children that changed afresh and repeats the kept draws of the rest and of this
  /// node, which did not change.
  void drawChangedChildren(RenderDevice& device, float opacity);
  /// A part of a node's kept draws: a child's (`key` 2 i + 1 for the i-th child) or the node's
  /// own (`child` null, `key` 2 i for the first child drawn over it).
  struct KeptPart {
    Node* child;
    std::uint32_t key;
    KeptDraws draws;
  };
  /// Draws this node alone, keeping its draws in `parts` as the part of `key`.
  void drawOwn(RenderDevice& device, std::uint32_t key, float opacity,
               std::vector<KeptPart>& parts);
  /// Draws `part` afresh, keeping its draws in `parts`.
  void drawPart(RenderDevice& device, const KeptPart& part, float opacity,
                std::vector<KeptPart>& parts);
  /// Walks `child`, keeping its draws in `parts` as the part of `key`.
  static void drawChild(RenderDevice& device, Node& child, std::uint32_t key, const Affine& world,
                        std::uint64_t worldVersion, float opacity, std::vector<KeptPart>& parts);
  /// placeForStep for this node without those below it.
  void placeAlone(std::uint64_t epoch, std::size_t& rank,
                  std::vector<std::shared_ptr<Node>>& listed);
  /// Appends this node to a step list; apart, as few nodes have work.
  void listFor(std::vector<std::shared_ptr<Node>>& listed);
  /// visit within a walk: `parentVersion` names the parent's world (0: unknown).
  void visitWithin(RenderDevice& device, const Affine& parentWorld, std::uint64_t parentVersion,
                   float parentOpacity);
  /// Tells the stage, once, that this node now has something to advance.
  void gainedWork();
  // What a draw reads of every node, together: the children, whether it is shown, and the
  // world transform of the last draw, kept while neither this node's transform nor the
  // parent's world (named by its version, bumped when it changes) changes.
  std::vector<std::shared_ptr<Node>> children_;
  bool visible_ = true;
  bool worldDirty_ = true;
  std::uint8_t opacity_ = 255;
  int z_ = 0;
  std::uint64_t worldVersion_ = 1;
  std::uint64_t parentVersionSeen_ = 0;
  Affine world_;
  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  float rotation_ = 0;
  Color3 color_;
  int tag_ = -1;
  bool running_ = false;
  bool pivotOnly_ = false;
  // Touch scans ask for the same boxes many times per event: both are kept until a setter of
  // the transform changes them.
  mutable bool transformDirty_ = true;
  mutable Affine toParent_;
  mutable Rect box_;
  Node* parent_ = nullptr;
  StepPlace stepPlace_;
  // The device's draws of this subtree in the last frame, with the parent's world and opacity
  // they were made under, and whether anything in the subtree changed since (a changed node
  // marks its parents too): this node itself or its list of children, or the children named.
  // The draws are kept in parts too, each child's that drew and this node's own, so that a
  // parent of many children draws again only those that changed, without visiting the rest.
  bool drawDirty_ = true;
  bool selfChanged_ = true;
  float keptParentOpacity_ = 0;
  Affine keptParentWorld_;
  KeptDraws kept_;
  std::vector<std::pair<std::uint32_t, Node*>> changedChildren_;
  std::vector<KeptPart> keptParts_;
  std::vector<KeptPart> nextKeptParts_;
  std::unique_ptr<State> state_;
};

/// A node that shows one picture, loaded by file name through the texture cache. Its content
/// size is the picture's size in design units; its default anchor is the centre.
class Sprite : public Node {
 public:
  /// A sprite of `file`; a missing or broken picture shows a placeholder (and logs once).
  static std::shared_ptr<Sprite> create(const std::string& file);
  /// A sprite of a picture made at run time (`texture`, never null), shown in the scene dump as
  /// `name`.
  static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture,
                                                   const std::string& name);
  /// Builds the sprite of `file` after construction (for subclasses); false on failure.
  bool initWithFile(const std::string& file);
  /// Changes the picture; the content size follows.
  void setPicture(const std::string& file);
  std::string pictureName() const override { return file_; }
  void draw(RenderDevice& device, const Affine& world, float opacity) override;

 private:
  std::string file_;
  std::shared_ptr<Texture> texture_;
};

/// A full-window node: its content size is the window size in design units, its position places
/// its lower-left corner (default (0, 0)), and it scales and turns about its centre.
class Layer : public Node {
 public:
  static std::shared_ptr<Layer> create();
  bool init() override;
};

/// The root of what the stage shows; placed like a layer.
class Scene : public Node {
 public:
  static std::shared_ptr<Scene> create();
  bool init() override;
};

}  // namespace engine

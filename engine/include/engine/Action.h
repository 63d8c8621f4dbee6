// Timed animations run on nodes. An action instance runs on one node at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/Geometry.h"

namespace engine {

class Node;

/// Base of all actions. The node's action runner calls start() once, then step() every frame
/// until isDone().
class Action {
 public:
  virtual ~Action() = default;
  /// Binds the action to `target` and resets its clock.
  virtual void start(Node& target);
  /// Advances by `dt` seconds of game time. Time left over past the end is not lost: sequences
  /// and repeats hand it to what follows.
  virtual void step(float dt) = 0;
  /// As step(), for sequences and repeats: returns the time left over past the end once done
  /// (0 while running, and from actions that cannot tell).
  virtual double advance(double dt);
  /// True once the action has run its whole length.
  virtual bool isDone() const = 0;
  /// Detaches from the target without finishing.
  virtual void stop();
  /// Total length in seconds (infinite for repeat-forever).
  virtual float duration() const = 0;
  /// Sets the action's progress to `t` in [0, 1] (interval actions; used by easing and groups).
  virtual void update(float t) = 0;

 protected:
  Node* target_ = nullptr;
};

using ActionPtr = std::shared_ptr<Action>;

/// Moves the node's position to `to` over `seconds`.
ActionPtr moveTo(float seconds, Vec2 to);
/// Moves the node's position by `delta` over `seconds`.
ActionPtr moveBy(float seconds, Vec2 delta);
/// Jumps to `to` in `jumps` parabolic hops of `height` (negative dips below the line).
ActionPtr jumpTo(float seconds, Vec2 to, float height, int jumps);
/// Jumps by `delta` in `jumps` parabolic hops of `height` (negative dips below the line).
ActionPtr jumpBy(float seconds, Vec2 delta, float height, int jumps);
/// Scales both axes to `scale` over `seconds`.
ActionPtr scaleTo(float seconds, float scale);
/// Scales to (`scaleX`, `scaleY`) over `seconds`.
ActionPtr scaleTo(float seconds, float scaleX, float scaleY);
/// Tints the node from its colour to `to` over `seconds`.
ActionPtr tintTo(float seconds, Color3 to);
/// Fades the node from its opacity to `to` (0 to 255) over `seconds`.
ActionPtr fadeTo(float seconds, std::uint8_t to);
/// Makes the node visible, instantly.
ActionPtr show();
/// Makes the node invisible, instantly.
ActionPtr hide();
/// Does nothing for `seconds`.
ActionPtr wait(float seconds);
/// Runs `actions` one after another.
ActionPtr sequence(std::vector<ActionPtr> actions);
/// Runs `actions` at the same time; done when the longest is done.
ActionPtr group(std::vector<ActionPtr> actions);
/// Runs `action` `times` times in a row.
ActionPtr repeat(ActionPtr action, int times);
/// Runs `action` again and again until stopped.
ActionPtr repeatForever(ActionPtr action);
/// Eases `action` with back-in-out: overshoots slightly at both ends.
ActionPtr easeBackInOut(ActionPtr action);
/// Calls `fn` once, instantly.
ActionPtr call(std::function<void()> fn);

}  // namespace engine

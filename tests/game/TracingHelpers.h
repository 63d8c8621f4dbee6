// Driving a board with a finger: drags in view pixels, one move per frame, along guide points.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "GameFixture.h"
#include "PlayBoard.h"
#include "TrailHelpers.h"

namespace game_test {

/// A finger on a board: down at a layer point, dragged through layer points in steps of at most
/// `stride` units, one move event per frame (60 a second), and lifted; `id` tells it from the
/// other fingers on the screen.
class Finger {
 public:
  Finger(GameTest& test, PlayBoard& board, float stride = 4.0f, int id = 0)
      : test_(test), board_(board), stride_(stride), id_(id) {}
  void down(engine::Vec2 layerPoint);
  /// Moves to `layerPoint` in strides, one frame each; stops early once `until` is true.
  template <class Until>
  bool dragTo(engine::Vec2 layerPoint, Until until);
  void dragTo(engine::Vec2 layerPoint) {
    dragTo(layerPoint, [] { return false; });
  }
  /// One move event on the spot, no frame.
  void moveHere();
  void up();
  /// Drags through the guide points of `slots` in order.
  void dragAlong(const std::vector<int>& slots);

 private:
  engine::Vec2 view(engine::Vec2 layerPoint) const { return test_.toView(board_, layerPoint); }
  void send(engine::Vec2 layerPoint);
  GameTest& test_;
  PlayBoard& board_;
  float stride_;
  int id_;
  engine::Vec2 at_;
};

template <class Until>
bool Finger::dragTo(engine::Vec2 layerPoint, Until until) {
  const engine::Vec2 from = at_;
  const float length = from.distance(layerPoint);
  const int steps = std::max(1, static_cast<int>(std::ceil(length / stride_)));
  for (int s = 1; s <= steps; ++s) {
    const float t = static_cast<float>(s) / steps;
    send(from + (layerPoint - from) * t);
    test_.frames(1);
    if (until()) return true;
  }
  return false;
}

/// A finger that walks a path of layer points with a fixed number of view pixels between move
/// events. The moves come without frames between them: the trail reads no clock, and frames
/// would only age the foot effects.
class ViewFinger {
 public:
  ViewFinger(GameTest& test, PlayBoard& board) : test_(test), board_(board) {}
  void down(engine::Vec2 layerPoint);
  /// Moves along `path` (from its first point) `stride` view pixels a move; after each move
  /// calls `stop` and ends early when it says so.
  void dragThrough(const std::vector<engine::Vec2>& path, float stride,
                   const std::function<bool()>& stop);
  void up();

 private:
  GameTest& test_;
  PlayBoard& board_;
  engine::Vec2 atView_;
};

}  // namespace game_test

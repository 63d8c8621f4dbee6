#include "TracingHelpers.h"

#include <algorithm>

namespace game_test {

void isolate(PlayArea1& board, std::initializer_list<int> keep) {
  for (int i = 1; i <= PlayArea1::kStepSlots; ++i) {
    if (std::find(keep.begin(), keep.end(), i) == keep.end()) {
      board.guideSteps[i]->setPosition(280215488.0f, 735.92f);
    }
  }
}

void startAt(PlayArea1& board, engine::Vec2 point) {
  board.guideSteps[1]->setPosition(point);
  board.trailSteps[1]->setPosition(point);
}

void Finger::send(engine::Vec2 layerPoint) {
  at_ = layerPoint;
  test_.move(view(layerPoint), id_);
}

void Finger::down(engine::Vec2 layerPoint) {
  at_ = layerPoint;
  test_.down(view(layerPoint), id_);
}

void Finger::moveHere() {
  test_.move(view(at_), id_);
}

void Finger::up() {
  test_.up(view(at_), id_);
}

void Finger::dragAlong(const std::vector<int>& slots) {
  for (int slot : slots) dragTo(board_.guideSteps[slot]->position());
}

}  // namespace game_test

namespace game_test {
namespace {

engine::Vec2 unit(engine::Vec2 v) {
  const float length = std::hypot(v.x, v.y);
  return v * (1.0f / length);
}

engine::Vec2 leftOf(engine::Vec2 direction) {
  return {-direction.y, direction.x};
}

// Where the lines through `a` along `da` and through `b` along `db` cross; `a` when parallel.
engine::Vec2 crossing(engine::Vec2 a, engine::Vec2 da, engine::Vec2 b, engine::Vec2 db) {
  const float det = da.x * db.y - da.y * db.x;
  if (std::fabs(det) < 1e-6f) return a;
  const engine::Vec2 ab = b - a;
  const float t = (ab.x * db.y - ab.y * db.x) / det;
  return a + da * t;
}

// Chaikin's corner cutting: each corner replaced by two points a quarter along its pieces.
std::vector<engine::Vec2> cutCorners(const std::vector<engine::Vec2>& path) {
  std::vector<engine::Vec2> out{path.front()};
  for (std::size_t k = 1; k + 1 < path.size(); ++k) {
    out.push_back(path[k] + (path[k - 1] - path[k]) * 0.25f);
    out.push_back(path[k] + (path[k + 1] - path[k]) * 0.25f);
  }
  out.push_back(path.back());
  return out;
}

}  // namespace

engine::Vec2 nearestOnPath(const std::vector<engine::Vec2>& path, engine::Vec2 p) {
  engine::Vec2 best = path.front();
  for (std::size_t k = 1; k < path.size(); ++k) {
    const engine::Vec2 a = path[k - 1];
    const engine::Vec2 ab = path[k] - a;
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    const float t = length2 == 0
                        ? 0
                        : std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2, 0.f, 1.f);
    if ((a + ab * t).distance(p) < best.distance(p)) best = a + ab * t;
  }
  return best;
}

std::vector<engine::Vec2> shiftedPath(const std::vector<engine::Vec2>& line, float offset,
                                      bool rounded, float limit) {
  std::vector<engine::Vec2> out;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const std::size_t from = k == 0 ? 0 : k - 1;
    const std::size_t to = k + 1 < line.size() ? k + 1 : k;
    const engine::Vec2 in = unit(line[from == k ? 1 : k] - line[from]);
    const engine::Vec2 on = unit(line[to] - line[to == k ? k - 1 : k]);
    const engine::Vec2 before = line[k] + leftOf(in) * offset;
    const engine::Vec2 after = line[k] + leftOf(on) * offset;
    const engine::Vec2 meet = crossing(before, in, after, on);
    if (distanceToPath(line, meet) <= std::fabs(offset) + 0.01f) {
      out.push_back(meet);
    } else {
      out.push_back(before);
      out.push_back(line[k] + unit(leftOf(in) + leftOf(on)) * offset);
      out.push_back(after);
    }
  }
  if (!rounded) return out;
  // Rounding cuts inner corners further in: keep the finger within `limit` of the middle.
  std::vector<engine::Vec2> round = cutCorners(cutCorners(out));
  for (engine::Vec2& p : round) {
    const engine::Vec2 middle = nearestOnPath(line, p);
    const float away = middle.distance(p);
    if (away > limit) p = middle + (p - middle) * (limit / away);
  }
  return round;
}

float distanceToPath(const std::vector<engine::Vec2>& path, engine::Vec2 p) {
  return nearestOnPath(path, p).distance(p);
}

bool pathMeetsBox(const std::vector<engine::Vec2>& path, const engine::Rect& box) {
  // Clips each piece to the box's slabs, one axis after the other.
  for (std::size_t k = 1; k < path.size(); ++k) {
    const engine::Vec2 a = path[k - 1];
    const engine::Vec2 d = path[k] - a;
    float enter = 0;
    float leave = 1;
    auto clip = [&](float from, float delta, float low, float high) {
      if (delta == 0) return from >= low && from <= high;
      float t0 = (low - from) / delta;
      float t1 = (high - from) / delta;
      if (t0 > t1) std::swap(t0, t1);
      enter = std::max(enter, t0);
      leave = std::min(leave, t1);
      return enter <= leave;
    };
    if (clip(a.x, d.x, box.minX(), box.maxX()) && clip(a.y, d.y, box.minY(), box.maxY())) {
      return true;
    }
  }
  return false;
}

void ViewFinger::down(engine::Vec2 layerPoint) {
  atView_ = test_.toView(board_, layerPoint);
  test_.down(atView_);
}

void ViewFinger::dragThrough(const std::vector<engine::Vec2>& path, float stride,
                             const std::function<bool()>& stop) {
  // The view is an affine image of the layer, so pieces stay straight in view pixels.
  std::vector<engine::Vec2> view;
  for (engine::Vec2 p : path) view.push_back(test_.toView(board_, p));
  float carried = 0;
  for (std::size_t k = 1; k < view.size(); ++k) {
    const float length = view[k - 1].distance(view[k]);
    float along = stride - carried;
    for (; along <= length; along += stride) {
      atView_ = view[k - 1] + (view[k] - view[k - 1]) * (along / length);
      test_.move(atView_);
      if (stop()) return;
    }
    carried = length - (along - stride);
  }
  if (atView_ == view.back()) return;
  atView_ = view.back();
  test_.move(atView_);
  stop();
}

void ViewFinger::up() {
  test_.up(atView_);
}

}  // namespace game_test

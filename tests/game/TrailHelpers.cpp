#include "TrailHelpers.h"

#include <algorithm>
#include <cmath>

#include "LevelDef.h"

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

Trail trailOfLevel(int level) {
  const LevelDef* def = levelDef(level);
  if (!def) return Trail({}, 0, 0);
  return Trail(def->guidePoints, def->goalSlot, def->stepReach);
}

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

std::vector<engine::Vec2> pointsOf(const Trail& trail, const std::vector<int>& slots) {
  std::vector<engine::Vec2> points;
  for (int slot : slots) points.push_back(trail.guidePosition(slot));
  return points;
}

std::vector<int> laidGuides(const Trail& trail) {
  std::vector<int> guides;
  for (int step = 1; step <= trail.newestStep(); ++step) guides.push_back(trail.guideOfStep(step));
  return guides;
}

void dragAlongGuides(Trail& trail, const std::vector<int>& slots, float stride,
                     const std::function<bool()>& stop) {
  for (std::size_t k = 1; k < slots.size(); ++k) {
    const engine::Vec2 from = trail.guidePosition(slots[k - 1]);
    for (engine::Vec2 p : engine::pointsAlong(from, trail.guidePosition(slots[k]), stride)) {
      trail.moveTo(p);
      if (stop()) return;
    }
  }
}

void moveThrough(Trail& trail, const std::vector<engine::Vec2>& path, float stride,
                 const std::function<bool()>& stop) {
  float carried = 0;
  engine::Vec2 at = path.front();
  for (std::size_t k = 1; k < path.size(); ++k) {
    const float length = path[k - 1].distance(path[k]);
    float along = stride - carried;
    for (; along <= length; along += stride) {
      at = path[k - 1] + (path[k] - path[k - 1]) * (along / length);
      trail.moveTo(at);
      if (stop()) return;
    }
    carried = length - (along - stride);
  }
  if (at == path.back()) return;
  trail.moveTo(path.back());
  stop();
}

}  // namespace game_test

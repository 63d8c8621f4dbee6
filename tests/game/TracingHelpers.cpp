#include "TracingHelpers.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "LevelTables.h"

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

std::vector<int> pathTo(int level, int goal, int start) {
  std::map<int, engine::Vec2> points;
  for (const GuidePoint& p : guidePointsOfLevel(level)) points[p.slot] = {p.x, p.y};
  const float reach = stepReachOfLevel(level);
  std::map<int, int> from{{start, 0}};
  std::deque<int> open{start};
  while (!open.empty()) {
    const int at = open.front();
    open.pop_front();
    if (at == goal) break;
    for (const auto& [slot, point] : points) {
      if (from.count(slot) || points[at].distance(point) >= reach) continue;
      from[slot] = at;
      open.push_back(slot);
    }
  }
  if (!from.count(goal)) return {};
  std::vector<int> path;
  for (int at = goal; at != 0; at = from[at]) path.push_back(at);
  std::reverse(path.begin(), path.end());
  return path;
}

void Finger::send(engine::Vec2 layerPoint) {
  at_ = layerPoint;
  test_.move(view(layerPoint));
}

void Finger::down(engine::Vec2 layerPoint) {
  at_ = layerPoint;
  test_.down(view(layerPoint));
}

void Finger::moveHere() {
  test_.move(view(at_));
}

void Finger::up() {
  test_.up(view(at_));
}

void Finger::dragAlong(const std::vector<int>& slots) {
  for (int slot : slots) dragTo(board_.guideSteps[slot]->position());
}

}  // namespace game_test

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

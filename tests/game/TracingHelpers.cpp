#include "TracingHelpers.h"

#include <algorithm>

namespace game_test {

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

// A small application of the engine: a meadow with a hopping ball that a touch moves, a
// pulsing star, a share button and the Back key asking the host's exit dialog. The launcher runs
// it until the game takes its place; the engine's whole-program tests use it too.
#pragma once

#include <memory>

#include "engine/Application.h"
#include "engine/Node.h"

namespace example {

class ExampleApplication : public engine::Application {
 public:
  /// "Engine Example"; its data folder and store are "engine-example".
  engine::ApplicationNames names() const override;
  /// Sets a 1024 x 768 design space, adds the example's pictures to the search list and runs
  /// the meadow scene. Always true.
  bool launched() override;
  /// Stops the frame loop and pauses the audio.
  void enteredBackground() override;
  /// Starts the frame loop and resumes the audio.
  void enteringForeground() override;
};

/// The meadow: a layer with a sky, a star, a ball and a share button (design units, 1024 x 768).
class ExampleLayer : public engine::Layer {
 public:
  static std::shared_ptr<ExampleLayer> create();
  bool init() override;

  /// Where the ball rests between hops and after a touch, in the layer's space.
  static constexpr engine::Vec2 kBallStart{512, 200};
  static constexpr engine::Vec2 kSharePosition{950, 694};

 private:
  bool touchBegan(const engine::Touch& touch);
  void touchMoved(const engine::Touch& touch);
  void touchEnded(const engine::Touch& touch);
  engine::Vec2 toLayer(const engine::Touch& touch) const;
  void hop();
  void share();

  engine::Sprite* ball_ = nullptr;
  engine::Sprite* shareButton_ = nullptr;
  bool dragging_ = false;
  bool sharing_ = false;
};

}  // namespace example

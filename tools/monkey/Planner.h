// The monkey's hands: a seeded stream of gestures over whatever screen is up, aimed at its
// buttons, along the roads of a board, anywhere on or off the screen, with the Back key,
// trips to the background and long idle gaps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Script.h"
#include "engine/Random.h"

class PlayBoard;

namespace engine {
class Node;
}

namespace monkey {

class Planner {
 public:
  explicit Planner(std::uint64_t seed) : random_(seed) {}
  /// The events of the next gesture for the screen now running; never empty.
  std::vector<Event> next();

 private:
  struct Target {
    const engine::Node* node;
    int weight;
  };
  using Gesture = void (Planner::*)();

  bool chance(float p) { return random_.unit() < p; }
  int below(int n) { return static_cast<int>(random_.nextU32() % static_cast<std::uint32_t>(n)); }
  float between(float low, float high) { return low + (high - low) * random_.unit(); }
  void add(Event::Kind kind, engine::Vec2 view, int gap);

  void chooseMood(const engine::Node& root);
  std::vector<Target> targets(const engine::Node& root) const;
  engine::Vec2 anywhere();
  engine::Vec2 near(engine::Vec2 view, float spread);
  engine::Vec2 pickTarget();

  void tapButton();
  void rapidTaps();
  void tapAnywhere();
  void wildDrag();
  void roadDrag();
  void backKey();
  void backgroundTrip();

  engine::Random random_;
  std::vector<Event> events_;
  std::vector<Target> targets_;
  const PlayBoard* board_ = nullptr;
  /// The screen the monkey last chose a mood for: on a board, whether it plays that one to the
  /// goal (most boards it only hammers on and leaves); on the level select, the level it pages
  /// to before it taps the panel.
  std::weak_ptr<const engine::Node> moodScreen_;
  bool playsThrough_ = false;
  /// Gestures made on a board played through.
  int moodGestures_ = 0;
  int wantedLevel_ = 1;
};

}  // namespace monkey

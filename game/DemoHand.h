// The wordless demonstration on a board nobody has touched: a hand draws the first steps from
// the Start, laying faint prints, and lifts away; again after a rest, until the first touch.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LevelDef.h"
#include "engine/Node.h"

class DemoHand : public engine::Node {
 public:
  /// "DemoHand": the demonstration's name in scene dumps and traces, which stored replays match.
  std::string typeName() const override { return "DemoHand"; }
  /// A hand that, 4 s after it is made and while nobody touches the board, moves along `steps`
  /// (the Start's guide point first; none: it never shows) laying prints of `printPicture` at
  /// `printScale` tinted `printColour`; null when building fails. It has no touch listener: touches
  /// pass it by.
  static std::shared_ptr<DemoHand> create(const std::string& printPicture, float printScale,
                                          engine::Color3 printColour,
                                          const std::vector<GuidePoint>& steps);

  /// Ends the demonstration for good: the board was touched, the trail changed or the level is
  /// complete.
  void stop();
  /// True while the hand is on show.
  bool isPlaying() const { return hand_->isVisible(); }

  engine::Sprite* hand() const { return hand_; }
  /// The faint prints the hand lays, one for each step after the Start, in walking order.
  const std::vector<engine::Sprite*>& prints() const { return prints_; }

 private:
  bool build(const std::string& printPicture, float printScale, engine::Color3 printColour,
             const std::vector<GuidePoint>& steps);
  void play();
  void layPrint(std::size_t index);
  void lift();

  engine::Sprite* hand_ = nullptr;
  std::vector<engine::Sprite*> prints_;
  std::vector<GuidePoint> steps_;
  bool stopped_ = false;
};

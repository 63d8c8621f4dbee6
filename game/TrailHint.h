// The hint for a child who is stuck: the newest footprint shines warm orange over a glowing ring,
// and the next steps of the road light up one after another as faint prints ahead of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LevelDef.h"
#include "engine/Node.h"

class TrailHint : public engine::Node {
 public:
  /// "TrailHint": the hint's name in scene dumps and traces, which stored replays match.
  std::string typeName() const override { return "TrailHint"; }
  /// A hidden hint drawing prints of `printPicture` at `printScale`; null when building fails.
  static std::shared_ptr<TrailHint> create(const std::string& printPicture, float printScale);

  /// Shines on the newest footprint at `newest` turned `angle` degrees and shows the way
  /// `ahead` (guide points in walking order, as many as there are prints) in turn.
  void show(engine::Vec2 newest, float angle, const std::vector<GuidePoint>& ahead);
  /// The trail changed: the hint goes until it is shown again.
  void trailChanged();
  /// The level is complete: the hint goes and never shows again.
  void goalReached();
  bool isShowing() const { return shine_->isVisible(); }

  /// The glowing ring behind the shining print.
  engine::Sprite* glow() const { return glow_; }
  /// The newest footprint shining.
  engine::Sprite* shine() const { return shine_; }
  /// The faint prints ahead, in walking order; those beyond the way shown stay hidden.
  const std::vector<engine::Sprite*>& aheadPrints() const { return ahead_; }

 private:
  bool build(const std::string& printPicture, float printScale);
  void hide();

  engine::Sprite* glow_ = nullptr;
  engine::Sprite* shine_ = nullptr;
  std::vector<engine::Sprite*> ahead_;
  float printScale_ = 1;
  bool levelDone_ = false;
};

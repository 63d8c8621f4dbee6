#include "TrailHint.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* kGlowPicture = "HintGlow.png";
constexpr int kAheadPrints = 3;

// A deep orange, the same on light and dark roads: warmer than white or black prints and
// never grey.
constexpr engine::Color3 kShining{255, 140, 0};
constexpr float kBreathSeconds = 0.45f;
constexpr float kShineGrowth = 1.3f;
constexpr float kGlowGrowth = 1.15f;

// The prints ahead light up one after another, then all rest dark for a moment, so the eye
// follows them away from the newest footprint.
constexpr float kAheadStagger = 0.3f;
constexpr float kAheadFadeSeconds = 0.3f;
constexpr float kAheadRestSeconds = 0.4f;
constexpr std::uint8_t kAheadOpacity = 210;

engine::ActionPtr breathe(float from, float to) {
  return engine::repeatForever(engine::sequence(
      {engine::scaleTo(kBreathSeconds, to), engine::scaleTo(kBreathSeconds, from)}));
}

}  // namespace

std::shared_ptr<TrailHint> TrailHint::create(const std::string& printPicture, float printScale) {
  auto hint = std::make_shared<TrailHint>();
  return hint->build(printPicture, printScale) ? hint : nullptr;
}

bool TrailHint::build(const std::string& printPicture, float printScale) {
  if (!Node::init()) return false;
  printScale_ = printScale;
  auto glow = engine::Sprite::create(kGlowPicture);
  auto shine = engine::Sprite::create(printPicture);
  if (!glow || !shine) return false;
  glow_ = glow.get();
  shine_ = shine.get();
  // The ring lies under the prints ahead, which may reach into its rim.
  addChild(std::move(glow));
  for (int i = 0; i < kAheadPrints; ++i) {
    auto print = engine::Sprite::create(printPicture);
    if (!print) return false;
    print->setColor(kShining);
    print->setScale(printScale);
    ahead_.push_back(print.get());
    addChild(std::move(print));
  }
  shine_->setColor(kShining);
  addChild(std::move(shine));
  hide();
  return true;
}

void TrailHint::show(engine::Vec2 newest, float angle, const std::vector<GuidePoint>& ahead) {
  if (levelDone_) return;
  hide();
  glow_->setPosition(newest);
  glow_->setScale(1);
  glow_->setVisible(true);
  glow_->runAction(breathe(1, kGlowGrowth));
  shine_->setPosition(newest);
  shine_->setRotation(angle);
  shine_->setScale(printScale_);
  shine_->setVisible(true);
  shine_->runAction(breathe(printScale_, printScale_ * kShineGrowth));
  const int shown = std::min<int>(static_cast<int>(ahead.size()), kAheadPrints);
  for (int i = 0; i < shown; ++i) {
    engine::Sprite* print = ahead_[static_cast<std::size_t>(i)];
    const GuidePoint& point = ahead[static_cast<std::size_t>(i)];
    print->setPosition(point.x, point.y);
    print->setRotation(static_cast<float>(point.angle));
    print->setOpacity(0);
    print->setVisible(true);
    const float before = kAheadStagger * static_cast<float>(i);
    const float after = kAheadStagger * static_cast<float>(shown - 1 - i) + kAheadRestSeconds;
    print->runAction(engine::repeatForever(
        engine::sequence({engine::wait(before), engine::fadeTo(kAheadFadeSeconds, kAheadOpacity),
                          engine::fadeTo(kAheadFadeSeconds, 0), engine::wait(after)})));
  }
}

void TrailHint::trailChanged() {
  hide();
}

void TrailHint::goalReached() {
  levelDone_ = true;
  hide();
}

void TrailHint::hide() {
  for (const auto& node : children()) {
    node->stopAllActions();
    node->setVisible(false);
  }
}

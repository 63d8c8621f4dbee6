#include "DemoHand.h"

#include <cstdint>

namespace {

constexpr const char* kHandPicture = "DemoHand.png";
// The fingertip in the hand picture, as a fraction of its size from the lower-left corner.
constexpr engine::Vec2 kFingertip{0.396f, 0.917f};

constexpr float kUntouchedSeconds = 4.0f;
constexpr float kAppearSeconds = 0.3f;
constexpr float kStepSeconds = 0.45f;
constexpr float kLingerSeconds = 0.3f;
constexpr float kLiftSeconds = 0.4f;
constexpr float kLiftScale = 1.4f;
constexpr float kPrintFadeSeconds = 0.15f;
constexpr std::uint8_t kPrintOpacity = 150;

}  // namespace

std::shared_ptr<DemoHand> DemoHand::create(const std::string& printPicture, float printScale,
                                           engine::Color3 printColour,
                                           const std::vector<GuidePoint>& steps) {
  auto demo = std::make_shared<DemoHand>();
  return demo->build(printPicture, printScale, printColour, steps) ? demo : nullptr;
}

bool DemoHand::build(const std::string& printPicture, float printScale, engine::Color3 printColour,
                     const std::vector<GuidePoint>& steps) {
  if (!Node::init()) return false;
  steps_ = steps;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    auto print = engine::Sprite::create(printPicture);
    if (!print) return false;
    print->setPosition(steps[i].x, steps[i].y);
    print->setRotation(static_cast<float>(steps[i].angle));
    print->setScale(printScale);
    print->setColor(printColour);
    print->setVisible(false);
    prints_.push_back(print.get());
    addChild(std::move(print));
  }
  auto hand = engine::Sprite::create(kHandPicture);
  if (!hand) return false;
  hand_ = hand.get();
  hand_->setAnchorPoint(kFingertip);
  hand_->setVisible(false);
  addChild(std::move(hand));
  // Without a Start there is nothing to show.
  if (steps.empty()) return true;
  scheduleOnce([this](float) { play(); }, kUntouchedSeconds, "demo");
  return true;
}

void DemoHand::play() {
  if (stopped_) return;
  hand_->setPosition(steps_.front().x, steps_.front().y);
  hand_->setScale(1);
  hand_->setOpacity(0);
  hand_->setVisible(true);
  std::vector<engine::ActionPtr> moves{engine::fadeTo(kAppearSeconds, 255)};
  for (std::size_t i = 1; i < steps_.size(); ++i) {
    moves.push_back(engine::moveTo(kStepSeconds, {steps_[i].x, steps_[i].y}));
    moves.push_back(engine::call([this, i] { layPrint(i - 1); }));
  }
  moves.push_back(engine::wait(kLingerSeconds));
  moves.push_back(
      engine::group({engine::fadeTo(kLiftSeconds, 0), engine::scaleTo(kLiftSeconds, kLiftScale)}));
  moves.push_back(engine::hide());
  moves.push_back(engine::call([this] { lift(); }));
  hand_->runAction(engine::sequence(std::move(moves)));
}

void DemoHand::layPrint(std::size_t index) {
  engine::Sprite* print = prints_[index];
  print->setOpacity(0);
  print->setVisible(true);
  print->runAction(engine::fadeTo(kPrintFadeSeconds, kPrintOpacity));
}

void DemoHand::lift() {
  for (engine::Sprite* print : prints_)
    print->runAction(engine::sequence({engine::fadeTo(kLiftSeconds, 0), engine::hide()}));
  // Still untouched: show it again after the same rest.
  scheduleOnce([this](float) { play(); }, kUntouchedSeconds, "demo");
}

void DemoHand::stop() {
  stopped_ = true;
  unschedule("demo");
  for (const auto& node : children()) {
    node->stopAllActions();
    node->setVisible(false);
  }
}

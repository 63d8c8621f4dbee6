#include "engine/Action.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/Node.h"

namespace engine {

void Action::start(Node& target) {
  target_ = &target;
}

double Action::advance(double dt) {
  step(static_cast<float>(dt));
  return 0;
}

void Action::stop() {
  target_ = nullptr;
}

namespace {

// Accumulated time may fall short of an end by rounding alone; this much counts as reached.
constexpr double kTimeSlack = 1e-6;

// The actions of this file: they know their time exactly and hand the time left over past their
// end to whatever runs next, so sequences and repeats never lose or gain a fraction of a frame.
class Timed : public Action {
 public:
  explicit Timed(double duration) : duration_(std::max(0.0, duration)) {}

  void start(Node& target) override {
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
    begin();
  }
  void step(float dt) override { advance(dt); }
  bool isDone() const override { return done_; }
  float duration() const override { return static_cast<float>(duration_); }

  double advance(double dt) override {
    if (done_) return dt;
    elapsed_ += dt;
    if (elapsed_ + kTimeSlack >= duration_) {
      done_ = true;
      update(1);
      return elapsed_ - duration_;
    }
    update(static_cast<float>(std::max(0.0, elapsed_ / duration_)));
    return 0;
  }

 protected:
  /// Reads the target's state at start.
  virtual void begin() {}

  double duration_;
  double elapsed_ = 0;
  bool done_ = false;
};

// Zero-length actions (or ones shorter than the slack) are run once per step by repeat-forever.
bool isInstant(const Action& action) {
  return action.duration() <= kTimeSlack;
}

class MoveBy : public Timed {
 public:
  MoveBy(double seconds, Vec2 delta) : Timed(seconds), delta_(delta) {}
  void update(float t) override {
    if (!target_) return;
    target_->setPosition(t == 1 ? start_ + delta_ : start_ + delta_ * t);
  }

 protected:
  void begin() override { start_ = target_->position(); }
  Vec2 start_;
  Vec2 delta_;
};

class MoveTo : public MoveBy {
 public:
  MoveTo(double seconds, Vec2 to) : MoveBy(seconds, {}), to_(to) {}
  void update(float t) override {
    if (!target_) return;
    target_->setPosition(t == 1 ? to_ : start_ + delta_ * t);
  }

 private:
  void begin() override {
    MoveBy::begin();
    delta_ = to_ - start_;
  }
  Vec2 to_;
};

class JumpBy : public Timed {
 public:
  JumpBy(double seconds, Vec2 delta, float height, int jumps)
      : Timed(seconds), delta_(delta), height_(height), jumps_(std::max(0, jumps)) {}
  void update(float t) override {
    if (!target_) return;
    if (t == 1) {
      target_->setPosition(start_ + delta_);
      return;
    }
    const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    const float hop = height_ * 4 * frac * (1 - frac);
    target_->setPosition({start_.x + delta_.x * t, start_.y + delta_.y * t + hop});
  }

 protected:
  void begin() override { start_ = target_->position(); }
  Vec2 start_;
  Vec2 delta_;
  float height_;
  int jumps_;
};

class JumpTo : public JumpBy {
 public:
  JumpTo(double seconds, Vec2 to, float height, int jumps)
      : JumpBy(seconds, {}, height, jumps), to_(to) {}

 private:
  void begin() override {
    JumpBy::begin();
    delta_ = to_ - start_;
  }
  Vec2 to_;
};

class ScaleTo : public Timed {
 public:
  ScaleTo(double seconds, float sx, float sy) : Timed(seconds), endX_(sx), endY_(sy) {}
  void update(float t) override {
    if (!target_) return;
    if (t == 1) {
      target_->setScale(endX_, endY_);
      return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
  }

 private:
  void begin() override {
    startX_ = target_->scaleX();
    startY_ = target_->scaleY();
  }
  float startX_ = 1, startY_ = 1, endX_, endY_;
};

class TintTo : public Timed {
 public:
  TintTo(double seconds, Color3 to) : Timed(seconds), end_(to) {}
  void update(float t) override {
    if (!target_) return;
    auto channel = [t](std::uint8_t from, std::uint8_t to) {
      return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
    };
    target_->setColor(
        {channel(start_.r, end_.r), channel(start_.g, end_.g), channel(start_.b, end_.b)});
  }

 private:
  void begin() override { start_ = target_->color(); }
  Color3 start_;
  Color3 end_;
};

class FadeTo : public Timed {
 public:
  FadeTo(double seconds, std::uint8_t to) : Timed(seconds), end_(to) {}
  void update(float t) override {
    if (!target_) return;
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(start_ + (end_ - start_) * t)));
  }

 private:
  void begin() override { start_ = target_->opacity(); }
  std::uint8_t start_ = 0;
  std::uint8_t end_;
};

class Wait : public Timed {
 public:
  explicit Wait(double seconds) : Timed(seconds) {}
  void update(float) override {}
};

// Zero-length actions: they do their work once per start, whoever drives them.
class Instant : public Timed {
 public:
  explicit Instant(std::function<void(Node&)> work) : Timed(0), work_(std::move(work)) {}
  void update(float) override {
    if (fired_ || !target_) return;
    fired_ = true;
    work_(*target_);
  }

 private:
  void begin() override { fired_ = false; }
  std::function<void(Node&)> work_;
  bool fired_ = false;
};

double totalDuration(const std::vector<ActionPtr>& actions) {
  double total = 0;
  for (const auto& a : actions) total += a->duration();
  return total;
}

double longestDuration(const std::vector<ActionPtr>& actions) {
  double longest = 0;
  for (const auto& a : actions) longest = std::max(longest, static_cast<double>(a->duration()));
  return longest;
}

class Sequence : public Timed {
 public:
  explicit Sequence(std::vector<ActionPtr> members)
      : Timed(totalDuration(members)), members_(std::move(members)) {}

  double advance(double dt) override {
    if (done_) return dt;
    elapsed_ += dt;
    double left = dt;
    while (current_ < members_.size()) {
      Action& member = *members_[current_];
      left = member.advance(left);
      if (!member.isDone() || !target_) return 0;  // still running, or stopped from inside
      startNext();
    }
    done_ = true;
    return left;
  }

  // Driven by progress (inside an easing): members are finished and started as `t` passes them.
  void update(float t) override {
    if (!target_ || members_.empty()) return;
    const double at = std::clamp(static_cast<double>(t), 0.0, 1.0) * duration_;
    std::size_t index = 0;
    double begins = 0;
    while (index + 1 < members_.size() && begins + members_[index]->duration() <= at) {
      begins += members_[index]->duration();
      ++index;
    }
    while (current_ < index && target_) {
      members_[current_]->update(1);
      startNext();
    }
    if (current_ != index || !target_) return;
    const double length = members_[index]->duration();
    members_[index]->update(length > 0 ? static_cast<float>(std::min(1.0, (at - begins) / length))
                                       : 1.0f);
  }

  void stop() override {
    if (current_ < members_.size()) members_[current_]->stop();
    Action::stop();
  }

 private:
  void begin() override {
    current_ = 0;
    if (!members_.empty()) members_[0]->start(*target_);
  }
  void startNext() {
    members_[current_]->stop();
    if (++current_ < members_.size()) members_[current_]->start(*target_);
  }

  std::vector<ActionPtr> members_;
  std::size_t current_ = 0;
};

class Group : public Timed {
 public:
  explicit Group(std::vector<ActionPtr> members)
      : Timed(longestDuration(members)), members_(std::move(members)) {}

  double advance(double dt) override {
    if (done_) return dt;
    elapsed_ += dt;
    bool all = true;
    for (auto& member : members_) {
      if (!member->isDone()) member->advance(dt);
      if (!target_) return 0;  // stopped from inside
      all = all && member->isDone();
    }
    if (!all) return 0;
    done_ = true;
    return elapsed_ - duration_;
  }

  void update(float t) override {
    for (auto& member : members_) {
      if (!target_) return;
      const double length = member->duration();
      member->update(length > 0 ? static_cast<float>(std::min(1.0, t * duration_ / length)) : 1.0f);
    }
  }

  void stop() override {
    for (auto& member : members_) member->stop();
    Action::stop();
  }

 private:
  void begin() override {
    for (auto& member : members_) member->start(*target_);
  }
  std::vector<ActionPtr> members_;
};

class Repeat : public Timed {
 public:
  Repeat(ActionPtr inner, int times)
      : Timed(static_cast<double>(inner->duration()) * std::max(0, times)),
        inner_(std::move(inner)),
        times_(std::max(0, times)) {}

  double advance(double dt) override {
    if (done_) return dt;
    elapsed_ += dt;
    if (times_ == 0) {
      done_ = true;
      return dt;
    }
    double left = dt;
    for (;;) {
      left = inner_->advance(left);
      if (!inner_->isDone() || !target_) return 0;
      if (++count_ >= times_) {
        done_ = true;
        inner_->stop();
        return left;
      }
      inner_->start(*target_);
    }
  }

  void update(float t) override {
    if (!target_ || times_ == 0) return;
    const double total = std::clamp(static_cast<double>(t), 0.0, 1.0) * times_;
    const int index = std::min(times_ - 1, static_cast<int>(std::floor(total)));
    while (count_ < index && target_) {
      inner_->update(1);
      inner_->start(*target_);
      ++count_;
    }
    if (target_) inner_->update(static_cast<float>(std::min(1.0, total - index)));
  }

  void stop() override {
    inner_->stop();
    Action::stop();
  }

 private:
  void begin() override {
    count_ = 0;
    inner_->start(*target_);
  }
  ActionPtr inner_;
  int times_;
  int count_ = 0;
};

class RepeatForever : public Action {
 public:
  explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}

  void start(Node& target) override {
    Action::start(target);
    inner_->start(target);
  }
  void step(float dt) override {
    double left = dt;
    for (;;) {
      left = inner_->advance(left);
      if (!inner_->isDone() || !target_) return;
      inner_->start(*target_);
      if (isInstant(*inner_)) return;  // once per step, or it would never stop
    }
  }
  bool isDone() const override { return false; }
  void stop() override {
    inner_->stop();
    Action::stop();
  }
  float duration() const override { return std::numeric_limits<float>::infinity(); }
  void update(float) override {}

 private:
  ActionPtr inner_;
};

// Back-in-out: pulls back a little before it starts and overshoots a little before it stops.
float backInOut(float t) {
  constexpr float overshoot = 1.70158f * 1.525f;
  t *= 2;
  if (t < 1) return (t * t * ((overshoot + 1) * t - overshoot)) / 2;
  t -= 2;
  return (t * t * ((overshoot + 1) * t + overshoot)) / 2 + 1;
}

class EaseBackInOut : public Timed {
 public:
  explicit EaseBackInOut(ActionPtr inner) : Timed(inner->duration()), inner_(std::move(inner)) {}
  void update(float t) override {
    if (target_) inner_->update(t >= 1 ? 1.0f : backInOut(t));
  }
  void stop() override {
    inner_->stop();
    Action::stop();
  }

 private:
  void begin() override { inner_->start(*target_); }
  ActionPtr inner_;
};

std::vector<ActionPtr> withoutNulls(std::vector<ActionPtr> actions) {
  actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
  return actions;
}

}  // namespace

ActionPtr moveTo(float seconds, Vec2 to) {
  return std::make_shared<MoveTo>(seconds, to);
}
ActionPtr moveBy(float seconds, Vec2 delta) {
  return std::make_shared<MoveBy>(seconds, delta);
}
ActionPtr jumpTo(float seconds, Vec2 to, float height, int jumps) {
  return std::make_shared<JumpTo>(seconds, to, height, jumps);
}
ActionPtr jumpBy(float seconds, Vec2 delta, float height, int jumps) {
  return std::make_shared<JumpBy>(seconds, delta, height, jumps);
}
ActionPtr scaleTo(float seconds, float scale) {
  return std::make_shared<ScaleTo>(seconds, scale, scale);
}
ActionPtr scaleTo(float seconds, float scaleX, float scaleY) {
  return std::make_shared<ScaleTo>(seconds, scaleX, scaleY);
}
ActionPtr tintTo(float seconds, Color3 to) {
  return std::make_shared<TintTo>(seconds, to);
}
ActionPtr fadeTo(float seconds, std::uint8_t to) {
  return std::make_shared<FadeTo>(seconds, to);
}
ActionPtr show() {
  return std::make_shared<Instant>([](Node& node) { node.setVisible(true); });
}
ActionPtr hide() {
  return std::make_shared<Instant>([](Node& node) { node.setVisible(false); });
}
ActionPtr wait(float seconds) {
  return std::make_shared<Wait>(seconds);
}
ActionPtr sequence(std::vector<ActionPtr> actions) {
  return std::make_shared<Sequence>(withoutNulls(std::move(actions)));
}
ActionPtr group(std::vector<ActionPtr> actions) {
  return std::make_shared<Group>(withoutNulls(std::move(actions)));
}
ActionPtr repeat(ActionPtr action, int times) {
  return action ? std::make_shared<Repeat>(std::move(action), times) : nullptr;
}
ActionPtr repeatForever(ActionPtr action) {
  return action ? std::make_shared<RepeatForever>(std::move(action)) : nullptr;
}
ActionPtr easeBackInOut(ActionPtr action) {
  return action ? std::make_shared<EaseBackInOut>(std::move(action)) : nullptr;
}
ActionPtr call(std::function<void()> fn) {
  return std::make_shared<Instant>([fn = std::move(fn)](Node&) {
    if (fn) fn();
  });
}

}  // namespace engine

// Which finger the trail follows: the rule on its own, then on the real level 1 board with a palm
// resting on the screen while another finger traces.
#include <optional>
#include <string>
#include <vector>

#include "SettingsPanel.h"
#include "TracingFinger.h"
#include "TracingHelpers.h"

namespace game_test {
namespace {

using engine::Vec2;

constexpr Vec2 kHead{100, 600};
constexpr Vec2 kPalm{1000, 40};

// One event for the rule: a finger down (at the trail's head or not), moved by `by` from where
// it landed, or up; and whether the rule then says the trail follows that finger.
struct Step {
  enum Kind { Down, Move, Up } kind;
  int finger;
  Vec2 at;
  bool atHead;
  bool follows;
};

struct RuleCase {
  std::string name;
  std::vector<Step> steps;
  std::optional<int> followed;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

class TracingFingerRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TracingFingerRuleTest, FollowsTheFingerThatCameDownWhereTheTrailStands) {
  TracingFinger rule;
  const RuleCase& c = GetParam();
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    const bool follows = s.kind == Step::Down   ? rule.down(s.finger, s.at, s.atHead)
                         : s.kind == Step::Move ? rule.moved(s.finger, s.at)
                                                : rule.up(s.finger);
    EXPECT_EQ(follows, s.follows) << "step " << i;
  }
  EXPECT_EQ(rule.follows(), c.followed);
}

const Vec2 kJitter = kPalm + Vec2{3, -4};
const Vec2 kAway = kHead + Vec2{0, -30};

INSTANTIATE_TEST_SUITE_P(
    Cases, TracingFingerRuleTest,
    ::testing::Values(RuleCase{"a_lone_finger_anywhere", {{Step::Down, 0, kPalm, false, true}}, 0},
                      RuleCase{"a_palm_first_then_a_finger_at_the_head",
                               {{Step::Down, 1, kPalm, false, true},
                                {Step::Move, 1, kJitter, false, true},
                                {Step::Down, 2, kHead, true, true},
                                {Step::Move, 1, kPalm, false, false},
                                {Step::Move, 2, kAway, false, true},
                                {Step::Up, 1, kPalm, false, false}},
                               2},
                      RuleCase{"a_later_palm_elsewhere",
                               {{Step::Down, 0, kHead, true, true},
                                {Step::Down, 1, kPalm, false, false},
                                {Step::Move, 1, kPalm + Vec2{40, 0}, false, false},
                                {Step::Move, 0, kAway, false, true}},
                               0},
                      RuleCase{"a_later_finger_at_the_head_of_a_moving_trace",
                               {{Step::Down, 0, kHead, true, true},
                                {Step::Move, 0, kAway, false, true},
                                {Step::Down, 1, kAway, true, false}},
                               0},
                      RuleCase{"a_palm_that_slid_is_tracing",
                               {{Step::Down, 1, kPalm, false, true},
                                {Step::Move, 1, kPalm + Vec2{20, 0}, false, true},
                                {Step::Down, 2, kHead, true, false}},
                               1},
                      RuleCase{"the_followed_finger_lifts_beside_a_palm",
                               {{Step::Down, 0, kHead, true, true},
                                {Step::Down, 1, kPalm, false, false},
                                {Step::Up, 0, kHead, false, true},
                                {Step::Move, 1, kJitter, false, false},
                                {Step::Down, 2, kAway + Vec2{300, 0}, false, false},
                                {Step::Down, 3, kHead, true, true}},
                               3},
                      RuleCase{"strays_of_a_finger_never_down",
                               {{Step::Move, 5, kHead, false, false},
                                {Step::Up, 5, kHead, false, false}},
                               std::nullopt}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// Level 1's road runs straight down from the Start through these guide slots.
const std::vector<int> kDownTheRoad = {1, 25, 2, 26, 27, 28, 3, 29, 30, 31, 32};

class PalmTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    launch();
    board_ = openBoard(1);
    ASSERT_NE(board_, nullptr);
  }
  Vec2 slot(int i) const { return board_->guideSteps[i]->position(); }
  PlayBoard* board_ = nullptr;
};

TEST_F(PalmTest, APalmRestingFirstLetsTheFingerThatTracesLayFootprints) {
  Finger palm(*this, *board_, 4.0f, 1);
  palm.down(kPalm);
  palm.dragTo(kJitter);
  Finger finger(*this, *board_, 4.0f, 2);
  finger.down(slot(1));
  finger.dragAlong(kDownTheRoad);
  finger.up();
  EXPECT_GE(board_->trail().newestStep(), 10);
  EXPECT_EQ(board_->trailSteps[board_->trail().newestStep()]->position(), slot(32));
  EXPECT_GE(count("log currentStep " + std::to_string(board_->trail().newestStep())), 1);
  palm.up();
  EXPECT_EQ(board_->trailSteps[board_->trail().newestStep()]->position(), slot(32));
}

TEST_F(PalmTest, APalmLandingLaterOnTheTrailNeitherTakesItBackNorStopsTheFinger) {
  Finger finger(*this, *board_);
  finger.down(slot(1));
  finger.dragAlong({1, 25, 2, 26, 27, 28, 3});
  const int before = board_->trail().newestStep();
  ASSERT_GE(before, 5);
  // On an older footprint of the trail, where a finger of its own would take the trail back.
  Finger palm(*this, *board_, 4.0f, 1);
  palm.down(slot(2));
  palm.dragTo(slot(2) + Vec2{6, 0});
  EXPECT_EQ(board_->trail().newestStep(), before);
  finger.dragAlong({3, 29, 30, 31, 32});
  EXPECT_EQ(board_->trailSteps[board_->trail().newestStep()]->position(), slot(32));
  palm.up();
  finger.up();
}

TEST_F(PalmTest, ButtonsHearOnlyTheFirstFingerDown) {
  SettingsPanel* panel = board_->settingsPanel;
  ASSERT_NE(panel, nullptr);
  const Vec2 gear = toView(*panel->settingsButton);
  down(toView(*board_, kPalm));
  clearTrace();
  down(gear, 1);
  frames(1);
  up(gear, 1);
  wait(0.5);
  EXPECT_EQ(count("effect play click.mp3"), 0);
  EXPECT_FALSE(panel->unfolded);
  up(toView(*board_, kPalm));
  down(gear, 1);
  frames(1);
  up(gear, 1);
  wait(0.5);
  EXPECT_EQ(count("effect play click.mp3"), 1);
  EXPECT_TRUE(panel->unfolded);
}

}  // namespace
}  // namespace game_test

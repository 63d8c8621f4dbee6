// A view laid out at launch keeps its aspect when the output changes afterwards: it is drawn
// letterboxed, bars in their colour, and pointers reach it through the same letterbox.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestSupport.h"

namespace enginetest {
namespace {

using namespace engine;

constexpr Color4 kBlack{0, 0, 0, 255};
constexpr Color4 kMeadow{126, 217, 87, 255};

// Keeps the colour each frame starts with.
class ClearingDevice final : public FakeDevice {
 public:
  explicit ClearingDevice(std::vector<Color4>& clears) : clears_(clears) {}
  void beginFrame(Color4 clear) override { clears_.push_back(clear); }

 private:
  std::vector<Color4>& clears_;
};

class Letterbox : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    stage().setRenderDevice(std::make_unique<ClearingDevice>(clears));
    stage().view().setLetterboxColor(kMeadow);
  }
  std::vector<Color4> clears;
};

void expectNear(Vec2 got, Vec2 want, const char* name, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << name << ": " << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << name << ": " << what;
}

// Launched at 1024 x 768 view pixels with a 1024 x 768 design; then the output changes.
TEST_F(Letterbox, TheViewKeepsItsLaunchAspectInEveryLaterOutput) {
  const struct {
    const char* name;
    Size output;    ///< Pixels of the device's buffer.
    Size surface;   ///< What pointers move over (CSS pixels), showing the whole output.
    Rect viewport;  ///< Origin top-left, in output pixels.
    bool bars;
  } cases[] = {
      {"as launched", {1024, 768}, {1024, 768}, {{0, 0}, {1024, 768}}, false},
      {"turned to portrait", {768, 1024}, {768, 1024}, {{0, 224}, {768, 576}}, true},
      {"twice the pixel ratio", {2048, 1536}, {1024, 768}, {{0, 0}, {2048, 1536}}, false},
      {"portrait at twice the pixel ratio",
       {1536, 2048},
       {768, 1024},
       {{0, 448}, {1536, 1152}},
       true},
      {"wider than launched", {2048, 768}, {2048, 768}, {{512, 0}, {1024, 768}}, true},
  };
  for (const auto& c : cases) {
    stage().view().setOutputSize(c.output);
    EXPECT_EQ(stage().view().frameSize(), (Size{1024, 768}))
        << c.name << ": the view keeps its size";
    const Rect viewport = stage().view().viewport(c.output);
    expectNear(viewport.origin, c.viewport.origin, c.name, "viewport origin");
    expectNear({viewport.size.width, viewport.size.height},
               {c.viewport.size.width, c.viewport.size.height}, c.name, "viewport size");

    // The design space's corners land on the viewport's.
    const Affine toOutput = stage().view().designToOutput(c.output);
    expectNear(toOutput.apply({0, 0}),
               {c.viewport.minX(), c.viewport.minY() + c.viewport.size.height}, c.name,
               "design origin (bottom-left)");
    expectNear(toOutput.apply({1024, 768}), {c.viewport.maxX(), c.viewport.minY()}, c.name,
               "design top-right");

    // A pointer where a design point is drawn reaches that design point.
    const Vec2 design{300, 200};
    const Vec2 drawn = toOutput.apply(design);
    const Vec2 onSurface{drawn.x * c.surface.width / c.output.width,
                         drawn.y * c.surface.height / c.output.height};
    const Vec2 view = stage().view().pointerMapping(c.surface).toView(onSurface);
    expectNear(stage().view().viewToDesign(view), design, c.name, "pointer");

    clears.clear();
    stage().draw();
    ASSERT_EQ(clears.size(), 1u) << c.name;
    EXPECT_EQ(clears[0], c.bars ? kMeadow : kBlack) << c.name << ": the frame's first colour";
  }
}

TEST_F(Letterbox, BeforeTheLayoutIsChosenTheViewFollowsTheOutput) {
  stage().reset();
  stage().view().setOutputSize({768, 1024});
  EXPECT_EQ(stage().view().frameSize(), (Size{768, 1024}));
  EXPECT_TRUE(stage().view().hasView());
  stage().view().setDesignSize({768, 1024});
  stage().view().setOutputSize({1024, 768});
  EXPECT_EQ(stage().view().frameSize(), (Size{768, 1024})) << "chosen at launch, kept after";
  EXPECT_EQ(stage().view().outputSize(), (Size{1024, 768}));
  // A platform that sets the view itself gets an output of that size, with no bars.
  stage().view().setFrameSize({1024, 768});
  EXPECT_EQ(stage().view().outputSize(), (Size{1024, 768}));
}

// An upright output of 768 x 1024 given a view of its own, 1024 x 768, laid out in a design of
// that size: the view is letterboxed into the output at once, and fills it when it turns.
TEST_F(Letterbox, AViewOfItsOwnShapeStandsLetterboxedInTheOutputItWasGiven) {
  stage().reset();
  stage().setRenderDevice(std::make_unique<ClearingDevice>(clears));
  stage().view().setLetterboxColor(kMeadow);
  stage().view().setOutputSize({768, 1024});
  stage().view().setViewSize({1024, 768});
  stage().view().setDesignSize({1024, 768});
  EXPECT_EQ(stage().view().frameSize(), (Size{1024, 768}));
  EXPECT_EQ(stage().view().outputSize(), (Size{768, 1024})) << "the output keeps its size";
  const Rect upright = stage().view().viewport({768, 1024});
  expectNear(upright.origin, {0, 224}, "upright", "viewport origin");
  expectNear({upright.size.width, upright.size.height}, {768, 576}, "upright", "viewport size");
  const Vec2 corner = stage().view().designToOutput({768, 1024}).apply({1024, 768});
  expectNear(corner, {768, 224}, "upright", "design top-right");
  expectNear(
      stage().view().viewToDesign(stage().view().pointerMapping({768, 1024}).toView({768, 224})),
      {1024, 768}, "upright", "a pointer on the design's top-right corner");
  stage().draw();

  stage().view().setOutputSize({1024, 768});
  EXPECT_EQ(stage().view().frameSize(), (Size{1024, 768}));
  const Rect turned = stage().view().viewport({1024, 768});
  expectNear(turned.origin, {0, 0}, "turned", "viewport origin");
  expectNear({turned.size.width, turned.size.height}, {1024, 768}, "turned", "viewport size");
  stage().draw();
  EXPECT_EQ(clears, (std::vector<Color4>{kMeadow, kBlack})) << "bars upright, none turned";
}

TEST_F(Letterbox, AViewSizeWithAnEmptySideIsRefused) {
  stage().view().setViewSize({0, 768});
  stage().view().setViewSize({1024, -1});
  EXPECT_EQ(stage().view().frameSize(), (Size{1024, 768}));
}

}  // namespace
}  // namespace enginetest

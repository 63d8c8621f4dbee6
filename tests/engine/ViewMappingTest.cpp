// Pointer positions from a platform's surface to view pixels, as a table.
#include <gtest/gtest.h>

#include "engine/ViewMapping.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ViewMapping;

TEST(ViewMapping, PlatformPointsBecomeViewPixels) {
  const struct {
    const char* name;
    ViewMapping mapping;
    Vec2 point;
    Vec2 view;
  } cases[] = {
      {"a window as big as its view", {{1024, 768}, {1024, 768}}, {10, 20}, {10, 20}},
      {"a high-density window: two pixels a point",
       {{512, 384}, {1024, 768}},
       {100, 50},
       {200, 100}},
      {"a view stretched wider than its window", {{1024, 768}, {2048, 768}}, {10, 10}, {20, 10}},
      {"the far corner of a high-density window",
       {{512, 384}, {1024, 768}},
       {512, 384},
       {1024, 768}},
      {"kept aspect, bars left and right", {{1000, 600}, {1600, 1200}, true}, {100, 300}, {0, 600}},
      {"kept aspect, the right edge of the view",
       {{1000, 600}, {1600, 1200}, true},
       {900, 0},
       {1600, 0}},
      {"kept aspect, bars above and below",
       {{800, 800}, {1024, 768}, true},
       {400, 400},
       {512, 384}},
      {"kept aspect, a point on the top bar", {{800, 800}, {1024, 768}, true}, {0, 50}, {0, -64}},
      {"kept aspect with no bars", {{512, 384}, {1024, 768}, true}, {100, 50}, {200, 100}},
      {"no surface yet", {{0, 0}, {1024, 768}}, {7, 9}, {7, 9}},
      {"no view yet", {{1024, 768}, {0, 0}, true}, {7, 9}, {7, 9}},
  };
  for (const auto& c : cases) {
    const Vec2 got = c.mapping.toView(c.point);
    EXPECT_FLOAT_EQ(got.x, c.view.x) << c.name;
    EXPECT_FLOAT_EQ(got.y, c.view.y) << c.name;
  }
}

TEST(ViewMapping, TheDrawingBufferLowersItsPixelRatioToStayWithinTheLimit) {
  const struct {
    const char* name;
    Size surface;
    float ratio;
    Size limit;
    Size buffer;
  } cases[] = {
      {"within the limit", {1024, 768}, 2, {8192, 8192}, {2048, 1536}},
      {"a 4K screen at four pixels a point", {3840, 2160}, 4, {8192, 8192}, {8192, 4608}},
      {"the taller side is the one too long", {768, 1024}, 10, {8192, 8192}, {6144, 8192}},
      {"a limit narrower than high", {1000, 1000}, 8, {4096, 16384}, {4096, 4096}},
      {"a fractional ratio", {1280, 800}, 1.5f, {16384, 16384}, {1920, 1200}},
      {"exactly at the limit", {2048, 1024}, 4, {8192, 8192}, {8192, 4096}},
      {"rounding stays under the limit", {3001, 7}, 4, {8192, 8192}, {8192, 19}},
      {"an empty surface", {0, 768}, 2, {8192, 8192}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Size got = engine::drawingBufferFor(c.surface, c.ratio, c.limit);
    EXPECT_EQ(got, c.buffer) << c.name << ": " << got.width << " x " << got.height;
  }
}

}  // namespace

// The level pictures against the level tables: the road is exactly the walkable graph, the
// footprint reads on it, and the decorations keep off the road, the markers and the settings
// corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "AssetSupport.h"
#include "LevelDef.h"

namespace assets_test {
namespace {

// Where the sprites stand in the play layer: the road at (512, 436.91); the objects at the window
// centre; the border at the window centre raised by 9 to undo the layer's offset.
constexpr double kRoadX = 512, kRoadY = 436.91;
constexpr double kObjectsX = 512, kObjectsY = 384;
constexpr double kBorderX = 512, kBorderY = 393;
// Half the footprint's tap box: a finger anywhere on the road must be this close to a guide
// point or the line between two.
constexpr double kHalfTapBox = 24;
// The ground beside the road: from past its edge (half-width 18) to where decorations may begin
// (30 from the centre line), within reach of one guide point.
constexpr double kRingInner = 20, kRingOuter = 30, kRingReach = 36;

struct Segment {
  LevelPoint a, b;
};

// The walkable graph, worked out here independently of the art tool.
struct Graph {
  std::vector<LevelPoint> points;
  std::vector<Segment> edges;

  explicit Graph(int level) {
    const LevelDef* def = levelDef(level);
    if (!def) return;
    // Guide points parked off the board are never walked and have no road.
    for (const auto& g : def->guidePoints) {
      if (g.x >= 0 && g.x <= 1024 && g.y >= 0 && g.y <= 777) points.push_back({g.x, g.y});
    }
    for (size_t i = 0; i < points.size(); ++i) {
      for (size_t j = i + 1; j < points.size(); ++j) {
        const double d = std::hypot(points[i].x - points[j].x, points[i].y - points[j].y);
        if (d > 0 && d < def->stepReach) edges.push_back({points[i], points[j]});
      }
    }
  }

  double distanceTo(double x, double y) const {
    double best = std::numeric_limits<double>::infinity();
    for (const auto& p : points) best = std::min(best, std::hypot(x - p.x, y - p.y));
    for (const auto& e : edges) {
      const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
      const double t =
          std::clamp(((x - e.a.x) * dx + (y - e.a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      best = std::min(best, std::hypot(x - e.a.x - t * dx, y - e.a.y - t * dy));
    }
    return best;
  }

  // Calls `visit` on points along every edge, `step` units apart, ends included.
  template <typename Visit>
  void alongEdges(double step, Visit visit) const {
    for (const auto& e : edges) {
      const double length = std::hypot(e.b.x - e.a.x, e.b.y - e.a.y);
      const int count = static_cast<int>(std::ceil(length / step));
      for (int k = 0; k <= count; ++k) {
        const double t = static_cast<double>(k) / count;
        visit(e.a.x + t * (e.b.x - e.a.x), e.a.y + t * (e.b.y - e.a.y), e);
      }
    }
  }
};

class LevelPictures : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    level = GetParam();
    graph = Graph(level);
    ASSERT_FALSE(graph.points.empty()) << "level " << level << " has no guide points";
  }
  int level = 0;
  Graph graph{0};
};

TEST_P(LevelPictures, RoadLiesUnderEveryGuidePointAndEveryStepAndNowhereElse) {
  const std::string name = "Level" + std::to_string(level) + "road.png";
  for (double density : {1.0, 2.0}) {
    const Picture road = loadPicture(assetPath(density == 1 ? name : "2x/" + name));
    ASSERT_GT(road.width, 0) << name;
    const Placement at{kRoadX, kRoadY, &road, density};
    for (const auto& p : graph.points) {
      EXPECT_EQ(at.atLayer(p.x, p.y).a, 255)
          << name << " no road under (" << p.x << ", " << p.y << ") at " << density << "x";
    }
    graph.alongEdges(2, [&](double x, double y, const Segment& e) {
      EXPECT_EQ(at.atLayer(x, y).a, 255) << name << " gap between (" << e.a.x << ", " << e.a.y
                                         << ") and (" << e.b.x << ", " << e.b.y << ")";
    });
    for (double y = 0; y < road.height / density; y += 3) {
      for (double x = 0; x < road.width / density; x += 3) {
        const double lx = x + 0.5 - road.width / density / 2 + kRoadX;
        const double ly = kRoadY + road.height / density / 2 - (y + 0.5);
        if (graph.distanceTo(lx, ly) > kHalfTapBox + 2) {
          ASSERT_EQ(at.atLayer(lx, ly).a, 0)
              << name << " road where no footprint goes, at (" << lx << ", " << ly << ")";
        }
      }
    }
  }
}

TEST_P(LevelPictures, RoadIsNarrowerThanTheFootprintTapBox) {
  const Picture road = loadPicture(assetPath("Level" + std::to_string(level) + "road.png"));
  const Placement at{kRoadX, kRoadY, &road};
  const auto* print = assets::findPicture(pictureTable(), "footstepswhite22.png");
  ASSERT_NE(print, nullptr);
  // The narrowest crossing of the road through a guide point, across or along the screen.
  int narrowest = 1 << 20;
  for (const auto& p : graph.points) {
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
      int run = 1;
      for (int s : {-1, 1}) {
        for (int k = 1; k < 200 && at.atLayer(p.x + s * k * dx, p.y + s * k * dy).a > 127; ++k) {
          ++run;
        }
      }
      narrowest = std::min(narrowest, run);
    }
  }
  EXPECT_LE(narrowest, print->width * 1.2);
  EXPECT_GE(narrowest, 24);
}

TEST_P(LevelPictures, FootprintStandsOutFromTheRoad) {
  const Picture road = loadPicture(assetPath("Level" + std::to_string(level) + "road.png"));
  const Placement at{kRoadX, kRoadY, &road};
  const double print = levelDef(level)->footprints == FootprintColour::Dark ? 0.0 : 1.0;
  for (const auto& p : graph.points) {
    const double ratio = contrast(luminance(at.atLayer(p.x, p.y)), print);
    EXPECT_GE(ratio, 3.0) << "level " << level << " at (" << p.x << ", " << p.y << ")";
  }
}

// The road reads by its fill, not only by its rim: around every guide point, the ground just
// outside the road (beyond its half-width of 18 and the rim's smoothing) is at most half as
// bright as the road, or twice as bright as a dark road.
TEST_P(LevelPictures, RoadStandsOutFromTheGroundAroundIt) {
  const std::string n = std::to_string(level);
  const Picture road = loadPicture(assetPath("Level" + n + "road.png"));
  const Picture ground = loadPicture(assetPath(levelDef(level)->ground));
  ASSERT_GT(road.width, 0);
  ASSERT_GT(ground.width, 0);
  const Placement onRoad{kRoadX, kRoadY, &road};
  const Placement onGround{kBorderX, kBorderY, &ground};
  size_t measured = 0;
  for (const auto& p : graph.points) {
    double sum = 0;
    int count = 0;
    for (double dy = -kRingReach; dy <= kRingReach; dy += 2) {
      for (double dx = -kRingReach; dx <= kRingReach; dx += 2) {
        const double x = p.x + dx, y = p.y + dy;
        const double away = graph.distanceTo(x, y);
        if (away < kRingInner || away > kRingOuter || onRoad.atLayer(x, y).a != 0) continue;
        sum += luminance(onGround.atLayer(x, y));
        ++count;
      }
    }
    if (count == 0) continue;  // a point deep inside a crossing has no ground beside it
    ++measured;
    const double ratio = contrast(luminance(onRoad.atLayer(p.x, p.y)), sum / count);
    EXPECT_GE(ratio, 2.0) << "level " << level << " at (" << p.x << ", " << p.y << ")";
  }
  EXPECT_GT(measured, graph.points.size() / 2);
}

TEST_P(LevelPictures, BorderOutlinesTheRoad) {
  const Picture border = loadPicture(assetPath("road" + std::to_string(level) + "border.png"));
  ASSERT_GT(border.width, 0);
  const Placement at{kBorderX, kBorderY, &border};
  graph.alongEdges(2, [&](double x, double y, const Segment&) {
    EXPECT_EQ(at.atLayer(x, y).a, 0) << "border over the road at (" << x << ", " << y << ")";
  });
  int outline = 0;
  for (int y = 0; y < border.height; y += 2) {
    for (int x = 0; x < border.width; x += 2) {
      if (border.at(x, y).a == 0) continue;
      const double lx = x + 0.5 - border.width / 2.0 + kBorderX;
      const double ly = kBorderY + border.height / 2.0 - (y + 0.5);
      ASSERT_LT(graph.distanceTo(lx, ly), kHalfTapBox + 8) << "border away from the road";
      ++outline;
    }
  }
  EXPECT_GT(outline, 100);
}

// Calls `visit` on points covering a marker: 72 x 56 hanging from its anchor, stretched to 1.2
// along its length by its pulse.
template <typename Visit>
void overMarker(LevelPoint anchor, int rotation, Visit visit) {
  const double radians = rotation * std::numbers::pi / 180.0;
  const double downX = -std::sin(radians), downY = -std::cos(radians);
  for (double along = 0; along <= 56 * 1.2; along += 3) {
    for (double across = -36; across <= 36; across += 3) {
      visit(anchor.x + along * downX + across * downY, anchor.y + along * downY - across * downX);
    }
  }
}

TEST_P(LevelPictures, ObjectsKeepOffTheRoadTheMarkersAndTheSettingsRow) {
  const Picture objects = loadPicture(assetPath("Level" + std::to_string(level) + "objects.png"));
  ASSERT_GT(objects.width, 0);
  const Placement at{kObjectsX, kObjectsY, &objects};
  // Guide footprints draw over the objects; what must stay clear is the road around them.
  for (const auto& p : graph.points) {
    for (double dy = -kHalfTapBox; dy <= kHalfTapBox; dy += 3) {
      for (double dx = -kHalfTapBox; dx <= kHalfTapBox; dx += 3) {
        if (std::hypot(dx, dy) > kHalfTapBox) continue;
        ASSERT_EQ(at.atLayer(p.x + dx, p.y + dy).a, 0)
            << "object over the footprint at (" << p.x << ", " << p.y << ")";
      }
    }
  }
  graph.alongEdges(3, [&](double x, double y, const Segment&) {
    for (double d = -18; d <= 18; d += 6) {
      ASSERT_EQ(at.atLayer(x + d, y).a, 0) << "object on the road at (" << x << ", " << y << ")";
      ASSERT_EQ(at.atLayer(x, y + d).a, 0) << "object on the road at (" << x << ", " << y << ")";
    }
  });
  for (const LevelMarker& marker : {levelDef(level)->start, levelDef(level)->finish}) {
    overMarker(marker.position, marker.angle, [&](double x, double y) {
      ASSERT_EQ(at.atLayer(x, y).a, 0) << "object under a marker at (" << x << ", " << y << ")";
    });
  }
  // The settings row unfolds along the top-left of the screen: its buttons stand 64 wide from
  // x 15 to 431 around layer y 719 (the layer stands 9 units low).
  for (double y = 768 - 110 + 9; y < 768; y += 2) {
    for (double x = 0; x < 440; x += 2) {
      ASSERT_EQ(at.atLayer(x, y).a, 0) << "object under the settings row at " << x << ", " << y;
    }
  }
  int decorated = 0;
  for (const auto& pixel : objects.pixels) decorated += pixel.a > 0;
  EXPECT_GT(decorated, objects.width * objects.height / 50) << "hardly any decorations";
}

// A decoration cut by an edge of the screen shows as a sliced shape: the objects picture is
// blank along its sides and top, and along the screen's bottom edge at layer y 9.
TEST_P(LevelPictures, ObjectsStayWholeOnTheScreen) {
  const Picture objects = loadPicture(assetPath("Level" + std::to_string(level) + "objects.png"));
  ASSERT_GT(objects.width, 0);
  const int screenBottom = objects.height - 9;
  for (int y = 0; y <= screenBottom; ++y) {
    for (int x : {0, 1, objects.width - 2, objects.width - 1}) {
      ASSERT_EQ(objects.at(x, y).a, 0)
          << "object cut by the side of the screen at " << x << ", " << y;
    }
  }
  for (int x = 0; x < objects.width; ++x) {
    for (int y : {0, 1, screenBottom - 1, screenBottom}) {
      ASSERT_EQ(objects.at(x, y).a, 0)
          << "object cut by the top or bottom of the screen at " << x << ", " << y;
    }
  }
}

// The level-select panel's miniature: the screen at 560 / 1024, 20 in from the left and 17 down
// from the top of the panel, the layer 9 units low as on the screen.
constexpr double kMiniatureLeft = 20, kMiniatureTop = 17, kMiniatureScale = 560.0 / 1024;

Rgba onPanel(const Picture& panel, double x, double y) {
  return panel.at(static_cast<int>(std::floor(kMiniatureLeft + x * kMiniatureScale)),
                  static_cast<int>(std::floor(kMiniatureTop + (777 - y) * kMiniatureScale)));
}

bool near(Rgba a, Rgba b) {
  return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

// The number badge and the decorations leave the whole road and both marker dots (Start green,
// Finish red, 22 units down the marker from its anchor) in sight.
TEST_P(LevelPictures, PanelShowsTheWholeRoadAndBothMarkers) {
  const std::string n = std::to_string(level);
  const Picture panel = loadPicture(assetPath("Level" + n + "panel.png"));
  const Picture road = loadPicture(assetPath("Level" + n + "road.png"));
  ASSERT_GT(panel.width, 0);
  const LevelDef& def = *levelDef(level);
  struct Dot {
    double x, y;
    Rgba colour;
  };
  std::vector<Dot> dots;
  for (const auto& [anchor, rotation, colour] :
       {std::tuple{def.start.position, def.start.angle, Rgba{0x3D, 0xBB, 0x5B, 255}},
        std::tuple{def.finish.position, def.finish.angle, Rgba{0xE2, 0x3B, 0x4A, 255}}}) {
    const double radians = rotation * std::numbers::pi / 180.0;
    dots.push_back({anchor.x - 22 * std::sin(radians), anchor.y - 22 * std::cos(radians), colour});
  }
  for (const auto& dot : dots) {
    for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{12, 0}, std::pair{-12, 0},
                                 std::pair{0, 12}, std::pair{0, -12}}) {
      EXPECT_TRUE(near(onPanel(panel, dot.x + dx, dot.y + dy), dot.colour))
          << "panel hides the marker at (" << dot.x << ", " << dot.y << ")";
    }
  }
  // The dots, 25 across with their rims, stand on the road on purpose.
  const Placement onRoad{kRoadX, kRoadY, &road};
  graph.alongEdges(4, [&](double x, double y, const Segment& e) {
    for (const auto& dot : dots) {
      if (std::hypot(x - dot.x, y - dot.y) < 30) return;
    }
    ASSERT_TRUE(near(onPanel(panel, x, y), onRoad.atLayer(x, y)))
        << "panel hides the road at (" << x << ", " << y << ") between (" << e.a.x << ", " << e.a.y
        << ") and (" << e.b.x << ", " << e.b.y << ")";
  });
}

INSTANTIATE_TEST_SUITE_P(AllLevels, LevelPictures, ::testing::Range(1, kLevelCount + 1),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace assets_test

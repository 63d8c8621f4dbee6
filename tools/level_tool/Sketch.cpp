#include "Sketch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace {

// Neighbouring road points aim for this spacing and never stand further apart than the longest.
constexpr double kPreferredSpacing = 34.0;
constexpr double kLongestSpacing = 44.0;
// A branch's first point counts as on a road within this distance.
constexpr double kOnRoadTolerance = 0.01;

[[noreturn]] void fail(const std::string& message) {
  throw std::runtime_error(message);
}

double length(LevelPoint a, LevelPoint b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

bool samePoint(LevelPoint a, LevelPoint b) {
  return a.x == b.x && a.y == b.y;
}

// Facing the way the child walks from `from` to `to`: 0 down, 270 right, 180 up, 90 left.
int walkingAngle(LevelPoint from, LevelPoint to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  if (std::fabs(dy) >= std::fabs(dx)) return dy < 0 ? 0 : 180;
  return dx > 0 ? 270 : 90;
}

float roundToHundredths(double value) {
  return static_cast<float>(std::round(value * 100.0) / 100.0);
}

// Distance from p to the segment ab.
double distanceToSegment(LevelPoint p, LevelPoint a, LevelPoint b) {
  const double abx = b.x - a.x;
  const double aby = b.y - a.y;
  const double span = abx * abx + aby * aby;
  const double t =
      span == 0 ? 0 : std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / span, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * abx), p.y - (a.y + t * aby));
}

// Makes the junction of a branch a knot of the earliest road it lies on.
void joinBranch(std::vector<SketchRoad>& roads, size_t branch) {
  const LevelPoint junction = roads[branch].knots.front();
  for (size_t host = 0; host < branch; ++host) {
    auto& knots = roads[host].knots;
    for (size_t k = 0; k + 1 < knots.size(); ++k) {
      if (distanceToSegment(junction, knots[k], knots[k + 1]) > kOnRoadTolerance) continue;
      if (length(junction, knots[k]) <= kOnRoadTolerance) {
        roads[branch].knots.front() = knots[k];
      } else if (length(junction, knots[k + 1]) <= kOnRoadTolerance) {
        roads[branch].knots.front() = knots[k + 1];
      } else {
        knots.insert(knots.begin() + static_cast<long>(k) + 1, junction);
      }
      return;
    }
  }
  fail("line " + std::to_string(roads[branch].line) +
       ": the branch does not start on an earlier road");
}

struct Segment {
  size_t road;
  size_t knot;
  double length;
  int steps;
  double spacing() const { return length / steps; }
};

// Points a road contributes: its knots (a branch shares its first with its host) plus the
// samples inside its segments.
int pointCount(const std::vector<SketchRoad>& roads, const std::vector<Segment>& segments) {
  int count = 0;
  for (const SketchRoad& road : roads)
    count += static_cast<int>(road.knots.size()) - (road.main ? 0 : 1);
  for (const Segment& segment : segments) count += segment.steps - 1;
  return count;
}

// Splits every segment into steps near the preferred spacing, then adds steps where they are
// widest or removes them where they are narrowest until the level's count is met exactly.
std::vector<Segment> planSteps(const std::vector<SketchRoad>& roads, int wanted) {
  std::vector<Segment> segments;
  for (size_t r = 0; r < roads.size(); ++r) {
    for (size_t k = 0; k + 1 < roads[r].knots.size(); ++k) {
      const double span = length(roads[r].knots[k], roads[r].knots[k + 1]);
      if (span == 0) fail("line " + std::to_string(roads[r].line) + ": a road repeats a point");
      const int steps = std::max({1, static_cast<int>(std::lround(span / kPreferredSpacing)),
                                  static_cast<int>(std::ceil(span / kLongestSpacing))});
      segments.push_back({r, k, span, steps});
    }
  }
  int count = pointCount(roads, segments);
  while (count < wanted) {
    auto widest =
        std::max_element(segments.begin(), segments.end(),
                         [](const auto& a, const auto& b) { return a.spacing() < b.spacing(); });
    ++widest->steps;
    ++count;
  }
  while (count > wanted) {
    auto narrowest = segments.end();
    for (auto it = segments.begin(); it != segments.end(); ++it) {
      if (it->steps == 1 || it->length / (it->steps - 1) > kLongestSpacing) continue;
      if (narrowest == segments.end() ||
          it->length / (it->steps - 1) < narrowest->length / (narrowest->steps - 1)) {
        narrowest = it;
      }
    }
    if (narrowest == segments.end()) {
      fail("the roads are too long for " + std::to_string(wanted) + " points");
    }
    --narrowest->steps;
    --count;
  }
  return segments;
}

struct RoadPoint {
  LevelPoint at;
  int angle;
};

std::vector<RoadPoint> sampleRoads(const std::vector<SketchRoad>& roads,
                                   const std::vector<Segment>& segments) {
  std::vector<RoadPoint> points;
  for (const Segment& segment : segments) {
    const auto& knots = roads[segment.road].knots;
    const LevelPoint from = knots[segment.knot];
    const LevelPoint to = knots[segment.knot + 1];
    const int angle = walkingAngle(from, to);
    if (segment.knot == 0 && roads[segment.road].main) points.push_back({from, angle});
    for (int step = 1; step <= segment.steps; ++step) {
      const double t = static_cast<double>(step) / segment.steps;
      const LevelPoint at = step == segment.steps
                                ? to
                                : LevelPoint{roundToHundredths(from.x + t * (to.x - from.x)),
                                             roundToHundredths(from.y + t * (to.y - from.y))};
      points.push_back({at, angle});
    }
  }
  return points;
}

// A small seeded generator whose sequence is the same on every platform.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

std::vector<int> shuffledSlots(const LevelSummary& summary) {
  std::vector<int> slots;
  for (int slot : summary.slots) {
    const bool parked = std::any_of(summary.parked.begin(), summary.parked.end(),
                                    [&](const GuidePoint& p) { return p.slot == slot; });
    if (slot != summary.first.slot && slot != summary.goal.slot && !parked) slots.push_back(slot);
  }
  SplitMix64 random(static_cast<uint64_t>(summary.level));
  for (size_t i = slots.size(); i > 1; --i) {
    std::swap(slots[i - 1], slots[random.next() % i]);
  }
  return slots;
}

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  if (result.back() == '.') result.push_back('0');
  return result;
}

LevelPoint parsePoint(const std::string& text, const std::string& where) {
  std::istringstream fields(text);
  LevelPoint point{};
  std::string rest;
  if (!(fields >> point.x >> point.y) || (fields >> rest)) fail(where + ": expected \"x y\"");
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) fail(where + ": not a number");
  return point;
}

}  // namespace

Sketch parseSketch(std::istream& in, const std::string& source) {
  Sketch sketch;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = source + ":" + std::to_string(number);
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::string word;
    if (!(fields >> word)) continue;
    if (word == "level") {
      std::string rest;
      if (sketch.level != 0 || !(fields >> sketch.level) || (fields >> rest) || sketch.level < 2 ||
          sketch.level > kLevelCount) {
        fail(where + ": expected one \"level N\" with N from 2 to " + std::to_string(kLevelCount));
      }
    } else if (word == "main" || word == "branch") {
      const bool main = word == "main";
      const bool hasMain = std::any_of(sketch.roads.begin(), sketch.roads.end(),
                                       [](const SketchRoad& road) { return road.main; });
      if (main == hasMain || (main && !sketch.roads.empty())) {
        fail(where + ": the main road comes first and only once");
      }
      sketch.roads.push_back({main, {}, number});
    } else if (sketch.roads.empty()) {
      fail(where + ": a point before any road");
    } else {
      sketch.roads.back().knots.push_back(parsePoint(line, where));
    }
  }
  if (sketch.level == 0) fail(source + ": no \"level N\" line");
  if (sketch.roads.empty()) fail(source + ": no main road");
  for (const SketchRoad& road : sketch.roads) {
    if (road.knots.size() < 2) {
      fail(source + ":" + std::to_string(road.line) + ": a road needs at least two points");
    }
  }
  return sketch;
}

std::vector<GuidePoint> layOutLevel(const Sketch& sketch, const LevelSummary& summary) {
  std::vector<SketchRoad> roads = sketch.roads;
  const auto& main = roads.front().knots;
  if (!samePoint(main.front(), {summary.first.x, summary.first.y})) {
    fail("the main road must start at slot 1's point");
  }
  if (!samePoint(main.back(), {summary.goal.x, summary.goal.y})) {
    fail("the main road must end at the goal's point");
  }
  for (size_t branch = 1; branch < roads.size(); ++branch) joinBranch(roads, branch);

  const int wanted = static_cast<int>(summary.slots.size() - summary.parked.size());
  const std::vector<RoadPoint> road = sampleRoads(roads, planSteps(roads, wanted));
  const std::vector<int> slots = shuffledSlots(summary);

  std::vector<GuidePoint> points;
  size_t next = 0;
  for (const RoadPoint& point : road) {
    int slot = 0;
    if (samePoint(point.at, {summary.first.x, summary.first.y})) {
      slot = summary.first.slot;
      if (point.angle != summary.first.angle)
        fail("the main road must leave slot 1 turned " + std::to_string(summary.first.angle));
    } else if (samePoint(point.at, {summary.goal.x, summary.goal.y})) {
      slot = summary.goal.slot;
      if (point.angle != summary.goal.angle)
        fail("the main road must reach the goal turned " + std::to_string(summary.goal.angle));
    } else {
      slot = slots.at(next++);
    }
    points.push_back({slot, point.at.x, point.at.y, point.angle});
  }
  points.insert(points.end(), summary.parked.begin(), summary.parked.end());
  std::sort(points.begin(), points.end(),
            [](const GuidePoint& a, const GuidePoint& b) { return a.slot < b.slot; });
  return points;
}

std::string guidePointSource(const std::vector<std::vector<GuidePoint>>& levels) {
  std::string text =
      "// Generated by level_tool from the road sketches in assets/levels/; edit the sketches,\n"
      "// not this file.\n"
      "#include \"LevelGuidePoints.h\"\n\nnamespace {\n\n// clang-format off\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    text += std::string(i == 0 ? "" : "\n") + "constexpr GuidePoint kLevel" +
            std::to_string(i + 2) + "GuidePoints[] = {\n";
    for (const GuidePoint& p : levels[i]) {
      text += "    {" + std::to_string(p.slot) + ", " + number(p.x) + "f, " + number(p.y) + "f, " +
              std::to_string(p.angle) + "},\n";
    }
    text += "};\n";
  }
  text +=
      "// clang-format on\n\n}  // namespace\n\nstd::span<const GuidePoint> "
      "authoredGuidePointsOfLevel(int level) {\n"
      "  switch (level) {\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    text += "    case " + std::to_string(i + 2) + ":\n      return kLevel" + std::to_string(i + 2) +
            "GuidePoints;\n";
  }
  text += "    default:\n      return {};\n  }\n}\n";
  return text;
}

std::string levelPreviewSvg(const LevelSummary& summary, const std::vector<GuidePoint>& points) {
  auto flip = [](float y) { return number(768.0f - y); };
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\">\n"
      "<rect width=\"1024\" height=\"768\" fill=\"#f4f0e0\"/>\n"
      "<rect x=\"0\" y=\"0\" width=\"110\" height=\"108\" fill=\"#d8d0c0\"/>\n";
  for (size_t a = 0; a < points.size(); ++a) {
    for (size_t b = a + 1; b < points.size(); ++b) {
      if (std::hypot(points[a].x - points[b].x, points[a].y - points[b].y) >= summary.reach)
        continue;
      svg += "<line x1=\"" + number(points[a].x) + "\" y1=\"" + flip(points[a].y) + "\" x2=\"" +
             number(points[b].x) + "\" y2=\"" + flip(points[b].y) +
             "\" stroke=\"#b08850\" stroke-width=\"3\"/>\n";
    }
  }
  for (const GuidePoint& p : points) {
    const bool special = p.slot == summary.first.slot || p.slot == summary.goal.slot;
    svg += "<circle cx=\"" + number(p.x) + "\" cy=\"" + flip(p.y) + "\" r=\"5\" fill=\"" +
           (special ? "#d02020" : "#404040") + "\"/>\n<text x=\"" + number(p.x + 6) + "\" y=\"" +
           flip(p.y + 6) + "\" font-size=\"11\">" + std::to_string(p.slot) + "</text>\n";
  }
  for (const LevelPoint marker : {summary.start, summary.finish}) {
    svg += "<rect x=\"" + number(marker.x - 6) + "\" y=\"" + flip(marker.y) +
           "\" width=\"12\" height=\"12\" fill=\"#2060d0\"/>\n";
  }
  return svg + "</svg>\n";
}

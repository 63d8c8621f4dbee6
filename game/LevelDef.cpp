#include "LevelDef.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>

std::span<const LevelDef> allLevels() {
  // Built on first use: the guide-point tables live in another file, so no static order to mind.
  // Number, guide points, goal slot, Start, Finish, step reach, ground, footprints.
  static const std::array<LevelDef, kLevelCount> levels = {{
      {1,
       sketchedGuidePoints(1),
       80,
       {{100.18f, 658.55f}, 0},
       {{935.31f, 244.73f}, 270},
       50.0f,
       "Level12background.png",
       FootprintColour::Light},
      {2,
       sketchedGuidePoints(2),
       71,
       {{57.75f, 587.67f}, 0},
       {{954.27f, 667.54f}, 0},
       50.0f,
       "Level12background.png",
       FootprintColour::Light},
      {3,
       sketchedGuidePoints(3),
       96,
       {{349.77f, 743.91f}, 0},
       {{947.29f, 240.24f}, 270},
       60.0f,
       "Level345background.png",
       FootprintColour::Dark},
      {4,
       sketchedGuidePoints(4),
       67,
       {{512.0f, 692.0f}, 0},
       {{952.28f, 204.3f}, 270},
       60.0f,
       "Level345background.png",
       FootprintColour::Dark},
      {5,
       sketchedGuidePoints(5),
       18,
       {{46.27f, 393.49f}, 270},
       {{883.39f, 218.27f}, 0},
       60.0f,
       "Level345background.png",
       FootprintColour::Dark},
      {6,
       sketchedGuidePoints(6),
       78,
       {{761.59f, 685.51f}, 0},
       {{148.6f, 127.92f}, 90},
       50.0f,
       "Level678background.png",
       FootprintColour::Light},
      {7,
       sketchedGuidePoints(7),
       143,
       {{374.23f, 721.95f}, 0},
       {{673.24f, 180.83f}, 90},
       50.0f,
       "Level678background.png",
       FootprintColour::Light},
      {8,
       sketchedGuidePoints(8),
       42,
       {{9.83f, 530.26f}, 270},
       {{489.54f, 430.92f}, 0},
       50.0f,
       "Level678background.png",
       FootprintColour::Light},
      {9,
       sketchedGuidePoints(9),
       24,
       {{511.5f, 664.54f}, 0},
       {{110.66f, 193.81f}, 0},
       60.0f,
       "Level910background.png",
       FootprintColour::Dark},
      {10,
       sketchedGuidePoints(10),
       25,
       {{913.84f, 724.94f}, 0},
       {{107.17f, 183.83f}, 0},
       60.0f,
       "Level910background.png",
       FootprintColour::Dark},
  }};
  return levels;
}

const LevelDef* levelDef(int number) {
  if (number < 1 || number > kLevelCount) return nullptr;
  return &allLevels()[static_cast<std::size_t>(number - 1)];
}

std::vector<int> shortestTrail(int level, int goal, int start) {
  const LevelDef* def = levelDef(level);
  if (!def) return {};
  std::map<int, LevelPoint> points;
  for (const GuidePoint& p : def->guidePoints) points[p.slot] = {p.x, p.y};
  const float reach = def->stepReach;
  auto distance = [](LevelPoint a, LevelPoint b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  // Breadth first, so the first way found to a slot is a shortest one.
  std::map<int, int> from{{start, 0}};
  std::deque<int> open{start};
  while (!open.empty()) {
    const int at = open.front();
    open.pop_front();
    if (at == goal) break;
    for (const auto& [slot, point] : points) {
      if (from.count(slot) || distance(points[at], point) >= reach) continue;
      from[slot] = at;
      open.push_back(slot);
    }
  }
  if (!from.count(goal)) return {};
  std::vector<int> trail;
  for (int at = goal; at != 0; at = from[at]) trail.push_back(at);
  std::reverse(trail.begin(), trail.end());
  return trail;
}

#include "LevelTables.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include "LevelGuidePoints.h"

const std::array<int, kLevelCount> kStepCounts = {80, 71, 96, 67, 18, 78, 143, 42, 24, 25};

const std::array<LevelPoint, kLevelCount> kStartPositions = {{
    {100.18f, 658.55f},
    {57.75f, 587.67f},
    {349.77f, 743.91f},
    {512.0f, 692.0f},
    {46.27f, 393.49f},
    {761.59f, 685.51f},
    {374.23f, 721.95f},
    {9.83f, 530.26f},
    {511.5f, 664.54f},
    {913.84f, 724.94f},
}};

const std::array<int, kLevelCount> kStartRotations = {0, 0, 0, 0, 270, 0, 0, 270, 0, 0};

const std::array<LevelPoint, kLevelCount> kFinishPositions = {{
    {935.31f, 244.73f},
    {954.27f, 667.54f},
    {947.29f, 240.24f},
    {952.28f, 204.3f},
    {883.39f, 218.27f},
    {148.6f, 127.92f},
    {673.24f, 180.83f},
    {489.54f, 430.92f},
    {110.66f, 193.81f},
    {107.17f, 183.83f},
}};

const std::array<int, kLevelCount> kFinishRotations = {270, 0, 270, 270, 0, 90, 90, 0, 0, 0};

namespace {

// Level 1 as drawn with its road picture. Slots 10/11 and 63/64 share a point; there is no slot 90.
constexpr GuidePoint kLevel1GuidePoints[] = {
    {1, 99.68f, 628.0f, 0},       {2, 99.68f, 554.72f, 0},      {3, 99.68f, 411.46f, 0},
    {4, 99.68f, 194.81f, 0},      {5, 310.33f, 554.22f, 270},   {6, 310.83f, 685.01f, 180},
    {7, 311.83f, 406.46f, 0},     {8, 311.33f, 285.66f, 0},     {9, 519.49f, 405.46f, 270},
    {10, 521.98f, 593.66f, 0},    {11, 521.98f, 593.66f, 0},    {12, 668.24f, 402.97f, 270},
    {13, 668.24f, 340.07f, 0},    {14, 667.25f, 195.31f, 0},    {15, 762.09f, 192.82f, 0},
    {16, 858.43f, 342.57f, 270},  {17, 858.93f, 464.37f, 180},  {18, 947.29f, 467.36f, 270},
    {19, 945.29f, 709.97f, 180},  {20, 758.6f, 708.97f, 0},     {21, 758.1f, 597.65f, 0},
    {22, 520.99f, 685.51f, 270},  {23, 858.93f, 246.23f, 0},    {24, 237.95f, 193.31f, 270},
    {25, 99.68f, 593.0f, 0},      {26, 99.68f, 517.28f, 0},     {27, 99.68f, 481.84f, 0},
    {28, 101.68f, 449.39f, 0},    {29, 101.68f, 371.52f, 0},    {30, 101.68f, 338.58f, 0},
    {31, 100.68f, 306.63f, 0},    {32, 100.68f, 272.18f, 0},    {33, 100.18f, 235.25f, 0},
    {34, 310.33f, 515.78f, 0},    {35, 311.83f, 483.34f, 0},    {36, 312.33f, 447.9f, 0},
    {37, 310.33f, 370.02f, 0},    {38, 311.83f, 332.09f, 0},    {39, 519.99f, 369.53f, 0},
    {40, 520.49f, 333.08f, 0},    {41, 519.99f, 296.15f, 0},    {42, 519.49f, 259.71f, 0},
    {43, 520.99f, 223.27f, 0},    {44, 669.24f, 373.02f, 0},    {45, 668.74f, 302.63f, 0},
    {46, 668.24f, 266.19f, 0},    {47, 668.24f, 230.25f, 0},    {48, 762.09f, 150.38f, 0},
    {49, 858.43f, 293.15f, 0},    {50, 756.1f, 673.03f, 0},     {51, 757.6f, 639.08f, 0},
    {52, 758.6f, 559.21f, 0},     {53, 757.6f, 520.28f, 0},     {54, 520.49f, 654.56f, 0},
    {55, 520.49f, 623.61f, 0},    {56, 145.1f, 553.72f, 270},   {57, 176.05f, 554.22f, 270},
    {58, 203.51f, 555.22f, 270},  {59, 234.46f, 554.72f, 270},  {60, 268.4f, 554.72f, 270},
    {61, 146.1f, 194.81f, 270},   {62, 176.55f, 194.31f, 270},  {63, 203.01f, 194.31f, 270},
    {64, 203.01f, 194.31f, 270},  {65, 348.27f, 285.16f, 270},  {66, 378.22f, 284.17f, 270},
    {67, 351.76f, 407.46f, 270},  {68, 383.71f, 406.96f, 270},  {69, 419.65f, 406.96f, 270},
    {70, 452.6f, 407.46f, 270},   {71, 482.55f, 405.97f, 270},  {72, 559.42f, 407.96f, 270},
    {73, 587.88f, 407.46f, 270},  {74, 621.32f, 407.46f, 270},  {75, 713.67f, 195.81f, 270},
    {76, 709.68f, 341.57f, 270},  {77, 740.63f, 343.07f, 270},  {78, 774.57f, 342.07f, 270},
    {79, 808.02f, 341.57f, 270},  {80, 906.0f, 245.23f, 270},   {81, 901.36f, 464.37f, 270},
    {82, 352.76f, 686.01f, 270},  {83, 386.71f, 686.5f, 270},   {84, 419.65f, 686.01f, 270},
    {85, 450.6f, 685.51f, 270},   {86, 482.05f, 685.01f, 270},  {87, 564.42f, 596.65f, 270},
    {88, 594.87f, 594.66f, 270},  {89, 622.32f, 594.16f, 270},  {91, 906.35f, 708.97f, 90},
    {92, 873.41f, 710.47f, 90},   {93, 842.96f, 710.47f, 90},   {94, 808.51f, 711.46f, 90},
    {95, 308.83f, 592.66f, 180},  {96, 310.33f, 626.1f, 180},   {97, 310.83f, 654.06f, 180},
    {98, 311.83f, 717.95f, 180},  {99, 519.49f, 449.39f, 180},  {100, 519.99f, 477.85f, 180},
    {101, 519.49f, 503.8f, 180},  {102, 518.49f, 529.26f, 180}, {103, 858.93f, 377.01f, 180},
    {104, 857.93f, 421.44f, 180}, {105, 946.79f, 505.3f, 180},  {106, 946.79f, 535.25f, 180},
    {107, 945.29f, 568.7f, 180},  {108, 946.79f, 602.14f, 180}, {109, 946.79f, 629.6f, 180},
    {110, 944.79f, 661.05f, 180}, {111, 239.95f, 147.39f, 0},   {112, 659.26f, 595.15f, 270},
    {113, 831.48f, 342.57f, 270}, {114, 55.0f, 411.46f, 90},
};

}  // namespace

std::span<const GuidePoint> guidePointsOfLevel(int level) {
  if (level == 1) return kLevel1GuidePoints;
  return authoredGuidePointsOfLevel(level);
}

float stepReachOfLevel(int level) {
  switch (level) {
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
      return 60.0f;
    default:
      return 50.0f;
  }
}

std::vector<int> shortestTrail(int level, int goal, int start) {
  std::map<int, LevelPoint> points;
  for (const GuidePoint& p : guidePointsOfLevel(level)) points[p.slot] = {p.x, p.y};
  const float reach = stepReachOfLevel(level);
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

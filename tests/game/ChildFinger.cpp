#include "ChildFinger.h"

#include <algorithm>
#include <cmath>

#include "LevelDef.h"
#include "TrailHelpers.h"
#include "engine/Random.h"

namespace game_test {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDenseStep = 2.0f;
constexpr float kSpeedSwing = 0.25f;
constexpr float kSpeedWavelength = 300.0f;
constexpr float kLandingJitter = 3.0f;

float between(engine::Random& random, float least, float most) {
  return least + (most - least) * random.unit();
}

// `path` resampled every kDenseStep px.
std::vector<engine::Vec2> dense(const std::vector<engine::Vec2>& path) {
  std::vector<engine::Vec2> out{path.front()};
  for (std::size_t k = 1; k < path.size(); ++k) {
    for (engine::Vec2 p : engine::pointsAlong(path[k - 1], path[k], kDenseStep)) out.push_back(p);
  }
  return out;
}

// A finger rounds corners: each point is the mean of its neighbours along the path, the fewer
// the nearer an end (which stays put), kept within `limit` of the road's middle.
std::vector<engine::Vec2> rounded(const std::vector<engine::Vec2>& path, float limit,
                                  const std::vector<engine::Vec2>& road) {
  const int half = std::max(1, static_cast<int>(limit * 3 / kDenseStep));
  std::vector<engine::Vec2> out;
  const int n = static_cast<int>(path.size());
  for (int i = 0; i < n; ++i) {
    engine::Vec2 sum;
    int count = 0;
    const int reach = std::min({half, i, n - 1 - i});
    for (int j = i - reach; j <= i + reach; ++j, ++count) {
      sum = sum + path[j];
    }
    engine::Vec2 p = sum * (1.0f / static_cast<float>(count));
    const engine::Vec2 middle = nearestOnPath(road, p);
    const float away = middle.distance(p);
    if (away > limit) p = middle + (p - middle) * (limit / away);
    out.push_back(p);
  }
  return out;
}

// The road there, back over `points` road points and on again.
std::vector<engine::Vec2> withBackTrack(const std::vector<engine::Vec2>& road, int points,
                                        engine::Random& random) {
  const int n = static_cast<int>(road.size());
  if (points <= 0 || n < 3 * points) return road;
  const int turn = std::max(points, n / 3 + static_cast<int>(random.unit() * (n / 3)));
  std::vector<engine::Vec2> out(road.begin(), road.begin() + turn + 1);
  for (int k = turn - 1; k >= turn - points; --k) out.push_back(road[k]);
  out.insert(out.end(), road.begin() + turn - points + 1, road.end());
  return out;
}

engine::Vec2 leftOf(engine::Vec2 d) {
  const float length = std::hypot(d.x, d.y);
  if (length == 0) return {};
  return {-d.y / length, d.x / length};
}

}  // namespace

ChildStyle carefulChild() {
  return {"careful", 300, 1200, 5, 10, 120, 240, 6, 1, 0.4f, 3};
}

ChildStyle sloppyChild() {
  return {"sloppy", 1200, 3000, 12, 20, 80, 160, 16, 2, 0.25f, 5};
}

std::vector<engine::Vec2> roadLine(int level) {
  std::vector<engine::Vec2> points;
  for (const GuidePoint& p : levelDef(level)->guidePoints) points.push_back({p.x, p.y});
  std::vector<engine::Vec2> line;
  for (int slot : shortestTrail(level, levelDef(level)->goalSlot)) {
    for (const GuidePoint& p : levelDef(level)->guidePoints) {
      if (p.slot == slot) line.push_back({p.x, p.y});
    }
  }
  // Within the reach the trail steps over corners and close points, so every point nearer to
  // both ends of a step than they are to each other goes back in between them.
  for (std::size_t k = 1; k < line.size();) {
    const float step = line[k - 1].distance(line[k]);
    const engine::Vec2* between = nullptr;
    float nearest = step;
    for (const engine::Vec2& c : points) {
      const float far = std::max(line[k - 1].distance(c), c.distance(line[k]));
      if (far < nearest) {
        nearest = far;
        between = &c;
      }
    }
    if (between) {
      line.insert(line.begin() + static_cast<long>(k), *between);
    } else {
      ++k;
    }
  }
  return line;
}

std::vector<engine::Vec2> childRoad(int level) {
  std::vector<engine::Vec2> road = roadLine(level);
  const LevelPoint finish = levelDef(level)->finish.position;
  road.push_back({finish.x, finish.y});
  return road;
}

ChildPath childPath(const std::vector<engine::Vec2>& road, const ChildStyle& style,
                    double movesPerSecond, std::uint64_t seed) {
  engine::Random random(seed);
  const std::vector<engine::Vec2> walked = withBackTrack(road, style.backTrackPoints, random);
  const std::vector<engine::Vec2> way = rounded(dense(walked), style.cornerCut, road);
  const float amplitude = between(random, style.wobbleLeast, style.wobbleMost);
  const float wavelength = between(random, style.wavelengthLeast, style.wavelengthMost);
  const float phase = between(random, 0, 2 * kPi);
  const float speed = between(random, style.slowest, style.fastest);
  const float speedPhase = between(random, 0, 2 * kPi);

  // The finger's true way, timed: wobbled sideways, its speed swinging about the mean.
  std::vector<engine::Vec2> at;
  std::vector<double> time;
  float along = 0;
  double clock = 0;
  for (std::size_t i = 0; i < way.size(); ++i) {
    if (i > 0) {
      const float step = way[i - 1].distance(way[i]);
      along += step;
      const float v =
          speed * (1 + kSpeedSwing * std::sin(2 * kPi * along / kSpeedWavelength + speedPhase));
      clock += step / v;
    }
    const engine::Vec2 direction = way[std::min(i + 1, way.size() - 1)] - way[i > 0 ? i - 1 : 0];
    const float side = amplitude * std::sin(2 * kPi * along / wavelength + phase);
    at.push_back(way[i] + leftOf(direction) * side);
    time.push_back(clock);
  }

  std::vector<double> liftTimes;
  for (int k = 0; k < style.lifts; ++k) liftTimes.push_back(clock * between(random, 0.15f, 0.85f));
  std::sort(liftTimes.begin(), liftTimes.end());

  // Moves come every 1 / movesPerSecond of the finger's time; a lift pauses that time.
  std::vector<FingerEvent> events{{FingerEvent::Kind::Down, 0, at.front()}};
  const double interval = 1 / movesPerSecond;
  double pause = 0;
  std::size_t nextLift = 0;
  std::size_t i = 0;
  for (double t = interval; i + 1 < at.size(); t += interval) {
    while (i + 1 < at.size() && time[i + 1] <= t) ++i;
    if (nextLift < liftTimes.size() && liftTimes[nextLift] <= t) {
      const engine::Vec2 jitter{between(random, -kLandingJitter, kLandingJitter),
                                between(random, -kLandingJitter, kLandingJitter)};
      events.push_back({FingerEvent::Kind::Up, t + pause, at[i]});
      pause += style.liftSeconds;
      events.push_back({FingerEvent::Kind::Down, t + pause, at[i] + jitter});
      ++nextLift;
      continue;
    }
    events.push_back({FingerEvent::Kind::Move, t + pause, at[i]});
  }
  events.push_back({FingerEvent::Kind::Move, clock + pause + interval, at.back()});
  events.push_back({FingerEvent::Kind::Up, clock + pause + interval, at.back()});
  return {events, at};
}

}  // namespace game_test

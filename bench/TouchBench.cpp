// The cost of one touch-move event on the level 7 board with a long trail, in the worst cases
// the tracing rules allow, through the Stage as the window would deliver it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchGame.h"
#include "LevelDef.h"
#include "PlayBoard.h"
#include "Trail.h"
#include "engine/Stage.h"

namespace {

constexpr int kLevel = 7;

bench::BenchGame* game = nullptr;
PlayBoard* board = nullptr;
std::vector<int> path;

// The layer point over the most free guide points, none of them within reach or a short road
// way off, and no laid footprint under it: every scan then runs its full length, the road way
// search runs too, and the event lays nothing.
engine::Vec2 fullScanPoint(int& guidesUnder) {
  const Trail& trail = board->trail();
  engine::Vec2 best;
  guidesUnder = -1;
  for (float x = 0; x <= 1024; x += 2) {
    for (float y = 0; y <= 768; y += 2) {
      const engine::Vec2 p{x, y};
      int count = 0;
      for (int i = 1; i <= Trail::kGuideSlots; ++i) {
        count += trail.hasGuide(i) && trail.guideBox(i).contains(p) &&
                 trail.isFree(trail.guidePosition(i));
      }
      if (count <= guidesUnder) continue;
      // A copy of the trail tells whether a move there would change it.
      Trail probe = trail;
      probe.lift(p);
      if (!probe.touchDown(p).empty() || !probe.moveTo(p).empty()) continue;
      guidesUnder = count;
      best = p;
    }
  }
  return best;
}

// Lifts the finger and puts it down on `layerPoint`, so no move sweeps the board on the way
// there, and makes the first move on the spot; returns the point in view pixels.
engine::Vec2 placeFinger(engine::Vec2 layerPoint) {
  game->up(*board);
  game->down(*board, layerPoint);
  const engine::Vec2 view = game->toView(*board, layerPoint);
  engine::Stage::instance().touchMoved(view);
  return view;
}

void BM_TouchMoveFullScans(benchmark::State& state) {
  int guidesUnder = 0;
  const engine::Vec2 view = placeFinger(fullScanPoint(guidesUnder));
  const int before = board->trail().newestStep();
  engine::Stage& stage = engine::Stage::instance();
  for (auto _ : state) stage.touchMoved(view);
  state.counters["free_guides_under_finger"] = guidesUnder;
  state.counters["trail_footprints"] = before;
  if (board->trail().newestStep() != before || board->levelComplete) {
    state.SkipWithError("the trail changed");
  }
}
BENCHMARK(BM_TouchMoveFullScans);

// The finger resting on the newest footprint: every move takes it back and lays it again (and
// writes the debug line).
void BM_TouchMoveOnNewestFootprint(benchmark::State& state) {
  const int newestSlot = path[path.size() - 2];
  const engine::Vec2 view = placeFinger(board->trail().guidePosition(newestSlot));
  const int before = board->trail().newestStep();
  engine::Stage& stage = engine::Stage::instance();
  for (auto _ : state) stage.touchMoved(view);
  state.counters["trail_footprints"] = before;
  if (board->trail().newestStep() != before) state.SkipWithError("the trail changed");
}
BENCHMARK(BM_TouchMoveOnNewestFootprint);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto owner = std::make_unique<bench::BenchGame>(bench::Output::Headless);
  game = owner.get();
  path = shortestTrail(kLevel, levelDef(kLevel)->goalSlot);
  board = game->openBoard(kLevel);
  if (!game->ok() || !board || path.size() < 3) {
    std::fprintf(stderr, "touch bench: no level %d board\n", kLevel);
    return 1;
  }
  // The whole shortest path but the goal, so the trail is as long as the road allows.
  game->down(*board, board->guideSteps[path.front()]->position());
  game->dragAlong(*board, std::vector<int>(path.begin() + 1, path.end() - 1));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

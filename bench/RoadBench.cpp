// Turning a finished drawing into a playable level: the checks, the guide points, the
// decorations and the road picture at both densities, on the headless device. Goal: 50 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>

#include "DrawnLevel.h"
#include "RoadPicture.h"
#include "StrokeTracer.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

RoadStroke traced(std::vector<LevelPoint> corners) {
  StrokeTracer tracer;
  tracer.begin(corners.front());
  for (std::size_t i = 1; i < corners.size(); ++i) {
    for (int s = 1; s <= 100; ++s) {
      const float t = static_cast<float>(s) / 100.0f;
      tracer.moveTo({corners[i - 1].x + t * (corners[i].x - corners[i - 1].x),
                     corners[i - 1].y + t * (corners[i].y - corners[i - 1].y)});
    }
  }
  return tracer.stroke();
}

// A road across the board and back with two branches, as long as a built level's.
DrawnRoad drawing() {
  DrawnRoad road;
  road.ground = RoadGround::Meadow;
  road.strokes.push_back(traced({{160, 620}, {160, 120}, {900, 120}, {900, 640}}));
  road.strokes.push_back(traced({{160, 380}, {600, 380}, {600, 650}}));
  road.strokes.push_back(traced({{600, 120}, {600, 290}}));
  return road;
}

void BM_BuildDrawnLevel(benchmark::State& state) {
  const float density = static_cast<float>(state.range(0));
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::string error;
  engine::Stage::instance().setRenderDevice(engine::sdl::createHeadlessDevice(1024, 768, error));
  const DrawnRoad road = drawing();
  for (auto _ : state) {
    DrawnLevelBuild build = DrawnLevel::build(road);
    if (!build.level) {
      state.SkipWithError("the drawing does not build");
      break;
    }
    auto picture = road_pictures::drawRoad(build.level->paths(), build.level->theme(), density);
    benchmark::DoNotOptimize(picture);
  }
  engine::Stage::instance().reset();
}
BENCHMARK(BM_BuildDrawnLevel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The checks alone, as they run on every finger move.
void BM_CheckDrawing(benchmark::State& state) {
  const DrawnRoad road = drawing();
  for (auto _ : state) benchmark::DoNotOptimize(checkDrawnRoad(road));
}
BENCHMARK(BM_CheckDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

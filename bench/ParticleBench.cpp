// Whole frames (update, draw, present) of the level 7 board on the headless device with hostile
// particle files running in it: files inside every per-file limit, an emitter of each per
// footprint of a long trail, all emitting for ever. The stage's particle budget bounds them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchGame.h"
#include "PlayBoard.h"
#include "engine/Particles.h"
#include "engine/Stage.h"
#include "engine/TextureCache.h"

namespace {

constexpr int kLevel = 7;
constexpr int kEmitters = 40;  // a footprint's effect each, for a long trail
constexpr int kSettleFrames = 180;

bench::BenchGame* game = nullptr;
PlayBoard* board = nullptr;

std::string plist(int size, double lifespan) {
  return "<plist><dict><key>maxParticles</key><integer>10000</integer><key>duration</key>"
         "<real>-1</real><key>particleLifespan</key><real>" +
         std::to_string(lifespan) + "</real><key>startParticleSize</key><real>" +
         std::to_string(size) +
         "</real><key>speed</key><real>60</real><key>angleVariance</key>"
         "<real>180</real><key>textureFileName</key><string>particle_puff.png</string></dict>"
         "</plist>";
}

// `state.range(0)`: the particle size in design units; `range(1)`: the lifespan in µs.
void BM_HostileParticleFrame(benchmark::State& state) {
  const auto definition = engine::parseParticleDefinition(
      plist(static_cast<int>(state.range(0)), state.range(1) / 1e6), "hostile.plist");
  if (!definition) return state.SkipWithError("the file did not parse");
  auto picture = engine::Stage::instance().textures().get(definition->textureFileName);
  std::vector<std::shared_ptr<engine::ParticleEmitter>> emitters;
  for (int i = 0; i < kEmitters; ++i) {
    emitters.push_back(engine::ParticleEmitter::create(definition, picture));
    emitters.back()->setPosition(100 + 20 * i, 200 + 10 * (i % 30));
    board->addChild(emitters.back(), 5);
  }
  game->frames(kSettleFrames);
  for (auto _ : state) game->frame(true);
  state.counters["particles"] = engine::ParticleEmitter::particlesAlive();
  state.counters["area_views"] = engine::ParticleEmitter::particleAreaAlive() / (1024.0 * 768.0);
  for (auto& emitter : emitters) emitter->removeFromParent();
}
BENCHMARK(BM_HostileParticleFrame)
    ->Args({4, 1000000})        // the most particles: the count budget binds
    ->Args({14, 1000000})       // the area budget binds
    ->Args({4, 1})              // below the shortest lifespan: the most births a frame
    ->Args({120, 5000000})      // large particles
    ->Args({886, 5000000})      // each one covers the whole view
    ->Args({1000000, 5000000})  // larger than the budget: none is born
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  auto owner = std::make_unique<bench::BenchGame>(bench::Output::Headless);
  game = owner.get();
  board = game->openBoard(kLevel);
  if (!game->ok() || !board) {
    std::fprintf(stderr, "particle bench: no level %d board\n", kLevel);
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

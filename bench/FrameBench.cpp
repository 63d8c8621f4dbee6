// Whole frames of the game against a raw SDL2 loop that makes the same SDL calls, alternating
// frame by frame in one process: the heaviest board (level 7) and a growing field of sprites.
// Usage: ft_frame_bench headless|window [growth | tracing WxH]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "LevelDef.h"
#include "PlayBoard.h"
#include "SdlCallLog.h"
#include "SettingsPanel.h"
#include "engine/Particles.h"
#include "engine/Stage.h"

namespace {

using bench::fixed;
using bench::row;

constexpr int kLevel = 7;
constexpr int kEpisodes = 3;
constexpr int kFramesPerEpisode = 120;  // 2 s: the goal effect emits for 3 s, the popup comes at 3
constexpr int kFootEffectEvery = 9;     // frames; an effect lives about 27, so three stay alive
constexpr int kUnfoldFrames = 75;       // the panel's hops take 1.0 s

struct Samples {
  std::vector<double> engine, raw, engineBeforePresent, rawBeforePresent, engineWall, rawWall;
};

// One engine frame noted into `calls`, then the same calls made raw; CPU milliseconds.
void timePair(bench::BenchGame& game, bench::SdlFrame& calls, Samples& out) {
  calls.clear();
  bench::noteCallsInto(&calls);
  const std::int64_t wall0 = bench::wallNanos();
  const std::int64_t cpu0 = bench::processCpuNanos();
  const std::int64_t thread0 = bench::threadCpuNanos();
  game.frame(true);
  const std::int64_t cpu1 = bench::processCpuNanos();
  out.engineWall.push_back((bench::wallNanos() - wall0) / 1e6);
  bench::noteCallsInto(nullptr);
  out.engine.push_back((cpu1 - cpu0) / 1e6);
  // A frame in which nothing changed presents nothing: all of it came before.
  const std::int64_t present = bench::threadTimeAtLastPresent();
  out.engineBeforePresent.push_back(
      ((present >= thread0 ? present : bench::threadCpuNanos()) - thread0) / 1e6);

  const std::int64_t rawWall0 = bench::wallNanos();
  const std::int64_t raw0 = bench::processCpuNanos();
  const std::int64_t rawThread0 = bench::threadCpuNanos();
  const std::int64_t rawPresent = bench::replay(calls);
  const std::int64_t raw1 = bench::processCpuNanos();
  out.rawWall.push_back((bench::wallNanos() - rawWall0) / 1e6);
  out.raw.push_back((raw1 - raw0) / 1e6);
  out.rawBeforePresent.push_back((rawPresent - rawThread0) / 1e6);
}

std::string verdict(bool met) {
  return met ? "met" : "MISSED";
}

void ratioRow(const std::string& section, const std::string& measure, double engine, double raw,
              double limit) {
  const double ratio = raw > 0 ? engine / raw : 0;
  row(section, measure, fixed(engine, 3), fixed(raw, 3), fixed(ratio, 2), "<= " + fixed(limit, 1),
      verdict(ratio <= limit));
}

engine::Vec2 worldOf(const engine::Node& node) {
  return node.parent()->convertToWorldSpace(node.position());
}

bool heaviestFrame(bench::Output output, const std::string& label) {
  Samples samples;
  bench::SdlFrame calls;
  std::size_t drawCalls = 0;
  const std::vector<int> path = shortestTrail(kLevel, levelDef(kLevel)->goalSlot);
  bench::BenchGame game(output);
  if (!game.ok()) {
    row(label, "heaviest frame", "not available (" + game.error() + ")");
    return false;
  }
  for (int episode = 0; episode < kEpisodes; ++episode) {
    PlayBoard* board = game.openBoard(kLevel);
    if (!board || path.size() < 2) {
      row(label, "heaviest frame", "no board");
      return false;
    }
    // The trail up to the goal, then the panel unfolded (its Share button covers the start),
    // then the finger back on the trail for the last steps and the goal.
    game.down(*board, board->guideSteps[path.front()]->position());
    game.dragAlong(*board, std::vector<int>(path.begin() + 1, path.end() - 1));
    game.up(*board);
    const engine::Stage& stage = engine::Stage::instance();
    const engine::Vec2 settings = worldOf(*board->settingsPanel->settingsButton);
    game.tap({settings.x * stage.view().scaleX(),
              stage.view().frameSize().height - settings.y * stage.view().scaleY()});
    game.frames(kUnfoldFrames);
    const std::vector<int> last(path.end() - 3, path.end());
    game.down(*board, board->guideSteps[last.front()]->position());
    game.dragAlong(*board, last);
    if (!board->levelComplete) {
      row(label, "heaviest frame", "the trail did not reach the goal");
      return false;
    }
    for (int f = 0; f < kFramesPerEpisode; ++f) {
      if (f % kFootEffectEvery == 0) {
        // A quick finger's footprints: the newest three get their effects again in turn.
        const int slot = path[path.size() - 2 - (f / kFootEffectEvery) % 3];
        auto effect = engine::ParticleEmitter::create("foot_particle.plist");
        effect->setPosition(board->guideSteps[slot]->position());
        board->addChild(effect, 1);
      }
      timePair(game, calls, samples);
      drawCalls = std::max(drawCalls, calls.calls.size());
    }
  }
  const std::string section = "heaviest frame, " + label;
  ratioRow(section, "CPU ms/frame, median", bench::percentile(samples.engine, 0.5),
           bench::percentile(samples.raw, 0.5), 1.2);
  ratioRow(section, "CPU ms/frame, p95", bench::percentile(samples.engine, 0.95),
           bench::percentile(samples.raw, 0.95), 1.2);
  const double before = bench::percentile(samples.engineBeforePresent, 0.5);
  const double before95 = bench::percentile(samples.engineBeforePresent, 0.95);
  row(section, "main thread before present ms, median / p95",
      fixed(before, 3) + " / " + fixed(before95, 3),
      fixed(bench::percentile(samples.rawBeforePresent, 0.5), 3) + " / " +
          fixed(bench::percentile(samples.rawBeforePresent, 0.95), 3),
      "", "<= 1",
      // SDL's renderer on a plain surface does not batch: it draws inside each call.
      output == bench::Output::Headless ? "n/a, unbatched" : verdict(before95 <= 1.0));
  row(section, "frames timed, SDL calls per frame",
      std::to_string(samples.engine.size()) + " each, " + std::to_string(drawCalls) + " calls");
  return true;
}

// A child tracing level 7 from its start to its goal in a window of `view` pixels, a frame drawn
// for each move of the finger (4 design units), each frame against the same calls made raw.
// Every frame must be done within the frame interval.
void tracing(engine::Size view, const std::string& label) {
  const std::string section = "tracing, " + label + " " + std::to_string(int(view.width)) + "x" +
                              std::to_string(int(view.height));
  bench::BenchGame game(bench::Output::Window, view);
  const std::vector<int> path = shortestTrail(kLevel, levelDef(kLevel)->goalSlot);
  PlayBoard* board = game.ok() ? game.openBoard(kLevel) : nullptr;
  if (!board || path.size() < 2) {
    row(section, "frames", "not available (" + (game.ok() ? "no board" : game.error()) + ")");
    return;
  }
  game.frames(30, true);
  Samples samples;
  bench::SdlFrame calls;
  game.down(*board, board->guideSteps[path.front()]->position());
  game.dragAlong(*board, std::vector<int>(path.begin() + 1, path.end()),
                 [&] { timePair(game, calls, samples); });
  if (!board->levelComplete) {
    row(section, "frames", "the trail did not reach the goal");
    return;
  }
  constexpr double kFrameMs = 1000.0 / 60;
  const auto figures = [](const std::vector<double>& ms) {
    return fixed(bench::percentile(ms, 0.5), 2) + " / " + fixed(bench::percentile(ms, 0.95), 2) +
           " / " + fixed(bench::percentile(ms, 1.0), 2);
  };
  const double worst = bench::percentile(samples.engineWall, 1.0);
  row(section,
      "frame ms, wall, median / p95 / worst of " + std::to_string(samples.engineWall.size()),
      figures(samples.engineWall), figures(samples.rawWall), "", "<= " + fixed(kFrameMs, 1),
      verdict(worst <= kFrameMs));
  row(section, "frame ms, CPU, median / p95 / worst", figures(samples.engine),
      figures(samples.raw));
}

// A scene of `count` footprints, each turned and scaled differently, spread over the view. When
// `turning`, every one turns a degree a frame, so that every draw changes.
std::shared_ptr<engine::Scene> field(int count, bool turning) {
  auto scene = engine::Scene::create();
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  std::vector<engine::Sprite*> sprites;
  for (int i = 0; i < count; ++i) {
    auto sprite = engine::Sprite::create("footstepswhite22.png");
    sprite->setPosition(next() * 1024.0f, next() * 768.0f);
    sprite->setRotation(next() * 360.0f);
    sprite->setScale(0.5f + next());
    scene->addChild(sprite);
    sprites.push_back(sprite.get());
  }
  if (turning) {
    scene->schedule(
        [sprites](float) {
          for (engine::Sprite* s : sprites) s->setRotation(s->rotation() + 1.0f);
        },
        0, "turn");
  }
  return scene;
}

struct FieldCase {
  int count;
  int frames;
};
const std::vector<FieldCase> kFields{{400, 120}, {5000, 24}, {50000, 6}};

std::string fieldMeasure(const FieldCase& c, const char* what) {
  return "N=" + std::to_string(c.count) + " " + what + " CPU ms/frame median (" +
         std::to_string(c.frames) + " frames)";
}

// Every draw changes every frame: the engine against the same calls made raw.
void turningField(bench::BenchGame& game, const std::string& label) {
  for (const FieldCase& c : kFields) {
    engine::Stage::instance().replaceScene(field(c.count, true));
    game.frames(3, true);
    Samples samples;
    bench::SdlFrame calls;
    for (int f = 0; f < c.frames; ++f) timePair(game, calls, samples);
    ratioRow("growth, " + label, fieldMeasure(c, "turning"), bench::percentile(samples.engine, 0.5),
             bench::percentile(samples.raw, 0.5), 1.2);
  }
}

// Nothing changes: the engine's frames against a raw loop drawing the whole frame each time.
void stillField(bench::BenchGame& game, const std::string& label) {
  for (const FieldCase& c : kFields) {
    engine::Stage::instance().replaceScene(field(c.count, false));
    game.frames(3, true);
    bench::SdlFrame whole;
    bench::noteCallsInto(&whole);
    game.redrawWholeView();
    game.frame(true);
    bench::noteCallsInto(nullptr);
    std::vector<double> engineTimes;
    std::vector<double> rawTimes;
    for (int f = 0; f < c.frames; ++f) {
      const std::int64_t cpu0 = bench::processCpuNanos();
      game.frame(true);
      const std::int64_t cpu1 = bench::processCpuNanos();
      bench::replay(whole);
      const std::int64_t cpu2 = bench::processCpuNanos();
      engineTimes.push_back((cpu1 - cpu0) / 1e6);
      rawTimes.push_back((cpu2 - cpu1) / 1e6);
    }
    const double engine = bench::percentile(engineTimes, 0.5);
    const double raw = bench::percentile(rawTimes, 0.5);
    row("growth, " + label, fieldMeasure(c, "still, raw draws it whole"), fixed(engine, 3),
        fixed(raw, 3), fixed(raw > 0 ? engine / raw : 0, 3), "-", "-");
  }
}

void growth(bench::Output output, const std::string& label) {
  bench::BenchGame game(output);
  if (!game.ok()) {
    row("growth, " + label, "sprites", "not available (" + game.error() + ")");
    return;
  }
  turningField(game, label);
  stillField(game, label);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "headless") != 0 && std::strcmp(argv[1], "window") != 0)) {
    std::fprintf(stderr, "usage: ft_frame_bench headless|window [growth | tracing WxH]\n");
    return 2;
  }
  const bool headless = std::strcmp(argv[1], "headless") == 0;
  const bench::Output output = headless ? bench::Output::Headless : bench::Output::Window;
  std::string label;
  {
    bench::BenchGame probe(output);
    if (!probe.ok()) {
      row(headless ? "headless" : "window", "renderer", "not available (" + probe.error() + ")");
      return 0;
    }
    label = (headless ? "headless " : "window ") + probe.rendererName();
  }
  if (argc > 2 && std::strcmp(argv[2], "growth") == 0) {
    growth(output, label);
  } else if (argc > 3 && !headless && std::strcmp(argv[2], "tracing") == 0) {
    int width = 0;
    int height = 0;
    if (std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
      std::fprintf(stderr, "ft_frame_bench: bad view size '%s'\n", argv[3]);
      return 2;
    }
    tracing({static_cast<float>(width), static_cast<float>(height)}, label);
  } else {
    heaviestFrame(output, label);
  }
  return 0;
}

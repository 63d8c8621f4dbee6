// Start-up, scene building, memory and idle CPU.
// Usage: ft_startup_bench launch headless|window   launch to the first drawn title frame
//        ft_startup_bench scenes [2x]              boards of the ten levels, memory (2x: on a
//                                                  1920 x 1080 view, with the 2x pictures)
//        ft_startup_bench idle [WxH]               CPU of the title screen idling in a window
//                                                  of the launcher (1024x768 unless said)
//        ft_startup_bench idle-screens [WxH]       the same of the title, the level select, a
//                                                  board and the popup in this process, against
//                                                  the same frames' SDL calls made whole
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchGame.h"
#include "Globals.h"
#include "LevelDef.h"
#include "LevelSelect.h"
#include "PlayBoard.h"
#include "SdlCallLog.h"
#include "engine/Stage.h"

extern char** environ;

namespace {

using bench::fixed;
using bench::row;

constexpr int kLaunchRuns = 10;
constexpr double kIdleSeconds = 10;
constexpr int kBenchLevel = 7;
constexpr double kIdleSettleSeconds = 2;

std::string verdict(bool met) {
  return met ? "met" : "MISSED";
}

std::filesystem::path scratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ft-startup-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

// Starts the launcher with `args` and `extraEnv` added to this environment; its pid, or -1.
pid_t spawnLauncher(const std::vector<std::string>& args,
                    const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env(extraEnv);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> all{FT_LAUNCHER};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, FT_LAUNCHER, nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  return pid;
}

// Launch to the end of the first present of the title screen, in milliseconds, or -1.
double launchOnce(bool headless, const std::filesystem::path& dir) {
  const std::filesystem::path stamp = dir / "first-frame";
  std::filesystem::remove(stamp);
  std::vector<std::string> args{"--data-dir", (dir / "data").string()};
  if (headless) {
    const std::filesystem::path script = dir / "first.replay";
    std::ofstream(script) << "0 screenshot " << (dir / "first.png").string() << "\n";
    args.insert(args.end(), {"--headless", "--replay", script.string()});
  } else {
    args.insert(args.end(), {"--window", "1024x768"});
  }
  const std::int64_t start = bench::wallNanos();
  const pid_t pid = spawnLauncher(args, {std::string("LD_PRELOAD=") + FT_FIRST_FRAME_PROBE,
                                         "FT_FIRST_FRAME_FILE=" + stamp.string()});
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  long long shown = 0;
  std::ifstream in(stamp);
  if (!(in >> shown)) return -1;
  return (shown - start) / 1e6;
}

void launch(bool headless) {
  const std::string what = headless ? "headless" : "window";
  if (!headless && !std::getenv("DISPLAY")) {
    row("start-up", "launch to first title frame, " + what, "not available (no display)");
    return;
  }
  const std::filesystem::path dir = scratch();
  std::vector<double> times;
  for (int i = 0; i < kLaunchRuns; ++i) {
    const double ms = launchOnce(headless, dir);
    if (ms < 0) {
      row("start-up", "launch to first title frame, " + what, "failed");
      return;
    }
    times.push_back(ms);
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  const double median = bench::percentile(times, 0.5);
  const double worst = bench::percentile(times, 1.0);
  row("start-up",
      "launch to first title frame, " + what + " ms, median / worst of " +
          std::to_string(kLaunchRuns),
      fixed(median, 1) + " / " + fixed(worst, 1), "", "", "<= 250", verdict(worst <= 250));
}

// Builds the board of `level` in place of the running one, swaps it in and draws its first
// frame (where its pictures are decoded); milliseconds.
double buildBoard(int level, PlayBoard*& board) {
  currentLevel = level;
  engine::Stage& stage = engine::Stage::instance();
  const std::int64_t start = bench::wallNanos();
  stage.replaceScene(PlayBoard::createScene());
  stage.step(1.0f / 60.0f);
  stage.draw();
  const double ms = (bench::wallNanos() - start) / 1e6;
  engine::Scene* scene = stage.runningScene();
  board = scene && !scene->children().empty()
              ? dynamic_cast<PlayBoard*>(scene->children().front().get())
              : nullptr;
  return ms;
}

// A run through the ten levels as a child plays it: the level select, then each board traced to
// its goal with every frame drawn, the popup, Restart (the board again, its pictures cached),
// and on to the next level.
// With `dense`, on a 1920 x 1080 view, which takes the 2x pictures; the time goals are for 1x
// ones.
void scenes(bool dense) {
  bench::BenchGame game(bench::Output::Headless,
                        dense ? engine::Size{1920, 1080} : engine::Size{1024, 768});
  const std::string section = dense ? "scenes, 1920x1080 (2x pictures)" : "scenes";
  const std::string memorySection = dense ? "memory, 1920x1080 (2x pictures)" : "memory";
  if (!game.ok()) {
    row(section, "boards", "not available (" + game.error() + ")");
    return;
  }
  game.frames(30, true);
  engine::Stage::instance().replaceScene(LevelSelect::createScene());
  game.frames(30, true);
  std::ostringstream first, second;
  double worstFirst = 0, worstSecond = 0;
  for (int level = 1; level <= kLevelCount; ++level) {
    PlayBoard* board = nullptr;
    const double cold = buildBoard(level, board);
    const std::vector<int> path = shortestTrail(level, levelDef(level)->goalSlot);
    if (!board || path.size() < 2) {
      row(section, "board " + std::to_string(level), "failed");
      return;
    }
    game.down(*board, board->guideSteps[path.front()]->position());
    game.dragAlong(*board, std::vector<int>(path.begin() + 1, path.end()), true);
    game.up(*board);
    game.frames(200, true);  // the goal effect and the popup
    const double cached = buildBoard(level, board);
    game.frames(10, true);
    first << (level > 1 ? " " : "") << fixed(cold, 1);
    second << (level > 1 ? " " : "") << fixed(cached, 1);
    worstFirst = std::max(worstFirst, cold);
    worstSecond = std::max(worstSecond, cached);
  }
  const double peakMb = bench::peakResidentBytes() / 1048576.0;
  if (dense) {
    row(section, "play scene built and first drawn, first time ms (levels 1-10)", first.str());
    row(section, "play scene built and first drawn, pictures cached ms (Restart)", second.str());
    row(memorySection, "peak resident, run through the ten levels MB", fixed(peakMb, 1), "", "",
        "<= 120", verdict(peakMb <= 120));
  } else {
    row(section, "play scene built and first drawn, first time ms (levels 1-10)", first.str(), "",
        "", "<= 80", verdict(worstFirst <= 80));
    row(section, "play scene built and first drawn, pictures cached ms (Restart)", second.str(), "",
        "", "<= 15", verdict(worstSecond <= 15));
    row(memorySection, "peak resident, run through the ten levels (1x pictures) MB",
        fixed(peakMb, 1), "", "", "<= 80", verdict(peakMb <= 80));
  }
  row(memorySection, "texture pixels MB, alive at the end / most at once",
      fixed(bench::textureBytesAlive() / 1048576.0, 1) + " / " +
          fixed(bench::textureBytesPeak() / 1048576.0, 1));
}

// utime + stime of the process, in seconds.
double cpuSecondsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct PresentCounts {
  std::int64_t presents = 0, outsideNanos = 0, insideNanos = 0;
};

PresentCounts readCounts(const std::filesystem::path& file) {
  PresentCounts counts;
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(&counts), sizeof counts);
  return counts;
}

// "WxH" as a view size; 1024 x 768 when empty or malformed.
engine::Size viewSize(const std::string& text) {
  int width = 0;
  int height = 0;
  if (std::sscanf(text.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
    return {1024, 768};
  }
  return {static_cast<float>(width), static_cast<float>(height)};
}

std::string sizeText(engine::Size view) {
  return std::to_string(static_cast<int>(view.width)) + "x" +
         std::to_string(static_cast<int>(view.height));
}

// The idle goals in per cent of one core: 5 for the title in the design's own window; for a
// large window without a GPU 8 for the title and 10 for the other screens.
double idleGoal(engine::Size view, bool title) {
  if (view.width == 1024 && view.height == 768) return title ? 5 : -1;
  return title ? 8 : 10;
}

void idle(engine::Size view) {
  if (!std::getenv("DISPLAY")) {
    row("idle", "title screen in a window", "not available (no display)");
    return;
  }
  const std::filesystem::path dir = scratch();
  const std::filesystem::path trace = dir / "idle.trace";
  const std::filesystem::path countsFile = dir / "presents";
  std::ofstream(countsFile, std::ios::binary).write(std::string(24, '\0').data(), 24);
  const pid_t pid = spawnLauncher({"--window", sizeText(view), "--data-dir",
                                   (dir / "data").string(), "--trace", trace.string()},
                                  {std::string("LD_PRELOAD=") + FT_FIRST_FRAME_PROBE,
                                   "FT_PRESENT_COUNTS=" + countsFile.string()});
  if (pid < 0) {
    row("idle", "title screen in a window", "failed");
    return;
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSettleSeconds));
  const double cpu0 = cpuSecondsOf(pid);
  const PresentCounts counts0 = readCounts(countsFile);
  const std::int64_t wall0 = bench::wallNanos();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  const double cpu1 = cpuSecondsOf(pid);
  const PresentCounts counts1 = readCounts(countsFile);
  const double wall = (bench::wallNanos() - wall0) / 1e9;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // A window that lost its focus would stop its loop and prove nothing.
  std::ifstream in(trace);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const bool stayedForeground = text.find("music pause") == std::string::npos;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  const double percent = 100.0 * (cpu1 - cpu0) / wall;
  const double goal = idleGoal(view, true);
  const std::string section = "idle, " + sizeText(view);
  row(section,
      "title screen in the launcher's window, % of one core over " + fixed(kIdleSeconds, 0) + " s",
      fixed(percent, 1) + (stayedForeground ? "" : " (went to background!)"), "", "",
      "<= " + fixed(goal, 0), verdict(percent <= goal && stayedForeground));
  const double frames = static_cast<double>(counts1.presents - counts0.presents);
  const double outside = (counts1.outsideNanos - counts0.outsideNanos) / 1e9;
  const double inside = (counts1.insideNanos - counts0.insideNanos) / 1e9;
  row(section, "frames sent per second; main thread % of a core outside / inside sending",
      fixed(frames / wall, 1) + "; " + fixed(100 * outside / wall, 1) + " / " +
          fixed(100 * inside / wall, 1));
}

enum class IdleScreen { Title, LevelSelect, Board, Popup };

struct IdleCase {
  IdleScreen screen;
  const char* what;
};
const IdleCase kIdleCases[] = {
    {IdleScreen::Title, "title screen"},
    {IdleScreen::LevelSelect, "level select"},
    {IdleScreen::Board, "board of level 7, trail laid"},
    {IdleScreen::Popup, "level-complete popup of level 7"},
};

// Lays level 7's trail (up to the goal when `complete`, else all but the goal, so the board
// stays open); false when it could not.
bool layTrail(bench::BenchGame& game, bool complete) {
  PlayBoard* area = game.openBoard(kBenchLevel);
  const std::vector<int> path = shortestTrail(kBenchLevel, levelDef(kBenchLevel)->goalSlot);
  if (!area || path.size() < 3) return false;
  game.down(*area, area->guideSteps[path.front()]->position());
  game.dragAlong(*area, std::vector<int>(path.begin() + 1, path.end() - (complete ? 0 : 1)), true);
  game.up(*area);
  return area->levelComplete == complete;
}

// What a raw SDL2 loop costs that draws the screen's frames whole at 60 a second: the calls of
// one frame drawn whole, made again and timed; per cent of one core.
double rawWholePercent(bench::BenchGame& game) {
  constexpr int kFrames = 30;
  bench::SdlFrame whole;
  bench::noteCallsInto(&whole);
  game.redrawWholeView();
  game.frame(true);
  bench::noteCallsInto(nullptr);
  const std::int64_t cpu0 = bench::processCpuNanos();
  for (int i = 0; i < kFrames; ++i) bench::replay(whole);
  const double perFrame = static_cast<double>(bench::processCpuNanos() - cpu0) / kFrames;
  return 100.0 * perFrame * 60 / 1e9;
}

// The screens a child may leave standing, in a window of this process: the title, the level
// select, level 7's board with its whole trail laid and the markers pulsing (once the foot effects
// are over), and its popup once the stars have popped.
void idleScreens(engine::Size view) {
  const std::string section = "idle, " + sizeText(view);
  for (const IdleCase& c : kIdleCases) {
    const std::string what = std::string(c.what) + " in a window";
    bench::BenchGame game(bench::Output::Window, view);
    if (!game.ok()) {
      row(section, what, "not available (" + game.error() + ")");
      continue;
    }
    bool ready = true;
    if (c.screen == IdleScreen::LevelSelect) {
      engine::Stage::instance().replaceScene(LevelSelect::createScene());
    } else if (c.screen != IdleScreen::Title) {
      ready = layTrail(game, c.screen == IdleScreen::Popup);
    }
    if (!ready) {
      row(section, what, "failed");
      continue;
    }
    // The popup comes 3 s after the goal; its stars' sparkles are over 3 s later.
    game.frames(c.screen == IdleScreen::Popup ? 480 : 120, true);
    const double percent = game.runWindowLoop(kIdleSeconds);
    const double raw = rawWholePercent(game);
    const double goal = idleGoal(view, c.screen == IdleScreen::Title);
    row(section,
        what + ", % of one core over " + fixed(kIdleSeconds, 0) + " s (raw: every frame whole)",
        fixed(percent, 1), fixed(raw, 1), fixed(raw > 0 ? percent / raw : 0, 2),
        goal > 0 ? "<= " + fixed(goal, 0) : "", goal > 0 ? verdict(percent <= goal) : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "launch" && argc > 2) {
    launch(std::strcmp(argv[2], "headless") == 0);
  } else if (mode == "scenes") {
    scenes(argc > 2 && std::strcmp(argv[2], "2x") == 0);
  } else if (mode == "idle") {
    idle(viewSize(argc > 2 ? argv[2] : ""));
  } else if (mode == "idle-screens") {
    idleScreens(viewSize(argc > 2 ? argv[2] : ""));
  } else {
    std::fprintf(stderr,
                 "usage: ft_startup_bench launch headless|window | scenes [2x] | idle [WxH] | "
                 "idle-screens [WxH]\n");
    return 2;
  }
  return 0;
}

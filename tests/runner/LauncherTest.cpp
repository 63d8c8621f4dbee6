// The launcher as a black box: run headless on replay scripts, read what it wrote.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GateDump.h"
#include "Json.h"
#include "RoadCode.h"
#include "TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using runner_test::Json;
using runner_test::readFile;
using runner_test::TempFolder;
using runner_test::writeFile;

const std::string kScripts = FT_RUNNER_SCRIPTS;
const DrawnRoad kImportedRoad{RoadGround::Autumn, {{{100, 100}, {500, 120}, {900, 400}}}, {}};

struct Outcome {
  int status = -1;
  std::string output;
  std::string errors;
};

/// Runs the launcher in `temp` as a user whose home, config and data folders are in `temp`.
Outcome launch(const TempFolder& temp, std::vector<std::string> arguments) {
  std::vector<std::string> environment = {
      "HOME=" + (temp / "home"),
      "XDG_CONFIG_HOME=" + (temp / "config"),
      "XDG_DATA_HOME=" + (temp / "share"),
      "SDL_VIDEODRIVER=dummy",
      "SDL_AUDIODRIVER=dummy",
  };
  for (char** entry = environ; *entry; ++entry) {
    std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
    if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" &&
        name.rfind("SDL_", 0) != 0) {
      environment.push_back(*entry);
    }
  }
  arguments.insert(arguments.begin(), FT_LAUNCHER);
  std::vector<char*> argv, envp;
  for (auto& a : arguments) argv.push_back(a.data());
  for (auto& e : environment) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  std::string errors = temp / "stderr.txt";
  std::string output = temp / "stdout.txt";
  pid_t child = fork();
  if (child == 0) {
    int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0 ||
        chdir(temp.path().c_str()) != 0) {
      _exit(127);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
  }
  outcome.errors = readFile(errors);
  outcome.output = readFile(output);
  return outcome;
}

/// RGBA bytes, row 0 at the top.
struct Pixels {
  int width = 0, height = 0;
  std::vector<Uint8> rgba;
  SDL_Color at(int x, int y) const {
    const Uint8* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
  }
  std::size_t colourCount() const {
    std::set<Uint32> colours;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
      colours.insert(Uint32{rgba[i]} << 24 | Uint32{rgba[i + 1]} << 16 | Uint32{rgba[i + 2]} << 8 |
                     rgba[i + 3]);
    }
    return colours.size();
  }
};

Pixels loadPng(const std::string& path) {
  Pixels pixels;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return pixels;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return pixels;
  pixels.width = rgba->w;
  pixels.height = rgba->h;
  for (int y = 0; y < rgba->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
    pixels.rgba.insert(pixels.rgba.end(), row, row + rgba->w * 4);
  }
  SDL_FreeSurface(rgba);
  return pixels;
}

const std::vector<std::string> kKeys = {"type",    "picture", "x",        "y",
                                        "scaleX",  "scaleY",  "rotation", "opacity",
                                        "visible", "z",       "actions",  "children"};

int countNodesWithExactKeys(const Json& node) {
  EXPECT_EQ(node.keys(), kKeys);
  int count = 1;
  for (const Json& child : node["children"].items) count += countNodesWithExactKeys(child);
  return count;
}

std::vector<std::string> traceLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string text = readFile(path), line;
  for (char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Launcher, ReplaysTheMeadowIntoAScreenshotADumpAShareAndAnExitDialogAnsweredNo) {
  TempFolder temp;
  Outcome run =
      launch(temp, {"--headless", "--replay", kScripts + "/meadow.replay", "--trace", "trace.txt"});
  ASSERT_EQ(run.status, 0) << run.errors;

  Pixels start = loadPng(temp / "meadow-start.png");
  ASSERT_EQ(start.width, 1024);
  ASSERT_EQ(start.height, 768);
  EXPECT_GT(start.colourCount(), 50u);
  SDL_Color sky = start.at(20, 20), red = start.at(512, 568), grass = start.at(20, 740);
  EXPECT_GT(sky.b, sky.r);
  EXPECT_GT(red.r, 200);
  EXPECT_LT(red.g, 120);
  EXPECT_GT(grass.g, grass.r);
  EXPECT_NE(loadPng(temp / "meadow-after.png").rgba, start.rgba);

  auto dump = runner_test::parseJson(readFile(temp / "meadow.json"));
  ASSERT_TRUE(dump);
  EXPECT_EQ(countNodesWithExactKeys(*dump), 6);
  EXPECT_EQ((*dump)["type"].text, "Scene");
  const Json& layer = (*dump)["children"].items.at(0);
  EXPECT_EQ(layer["type"].text, "ExampleLayer");
  std::vector<std::string> pictures;
  for (const Json& sprite : layer["children"].items) pictures.push_back(sprite["picture"].text);
  EXPECT_EQ(pictures, (std::vector<std::string>{"example-sky.png", "example-star.png",
                                                "example-ball.png", "example-share.png"}));
  // The drag ended at view (340, 420), design (340, 348); the ball hops from there.
  const Json& ball = layer["children"].items.at(2);
  EXPECT_EQ(ball["x"].text, "340");
  EXPECT_GE(ball["y"].number, 348);
  EXPECT_EQ(ball["actions"].text, "1");

  auto trace = traceLines(temp / "trace.txt");
  EXPECT_TRUE(hasLine(trace, "0.000 scene ExampleLayer"));
  EXPECT_TRUE(hasLine(trace, "1.217 picture saved Image_Save.png"));
  EXPECT_TRUE(hasLine(trace, "1.217 host ShowShareDailog ()V called"));
  EXPECT_TRUE(hasLine(trace, "2.000 host showExitDialog ()V called"));
  EXPECT_TRUE(fs::exists(temp / "share/engine-example/Image_Save.png"));
  EXPECT_FALSE(fs::exists(temp / "home/Pictures")) << "the gate was cancelled: nothing is sent";
  // The exit dialog answered no: the run went on to its last dump.
  EXPECT_TRUE(fs::exists(temp / "meadow-end.json"));
}

std::vector<fs::path> sharedCopies(const TempFolder& temp) {
  std::vector<fs::path> shared;
  std::error_code none;
  for (const auto& entry : fs::directory_iterator(temp / "home/Pictures", none)) {
    shared.push_back(entry.path());
  }
  return shared;
}

TEST(Launcher, ShareCopiesOnePictureOnlyOnceItsGateIsPassed) {
  // The example's share button, then a look at the gate it opens (the seed makes it the same
  // gate in every run).
  const std::string share = "1.2 down 950 74\n1.25 up 950 74\n";
  const std::vector<std::string> seeded = {"--headless", "--seed", "5"};
  TempFolder look;
  writeFile(look / "look.replay", share + "1.4 dump gate.json\n");
  std::vector<std::string> looking = seeded;
  looking.insert(looking.end(), {"--replay", "look.replay"});
  ASSERT_EQ(launch(look, looking).status, 0);
  const auto dump = runner_test::parseJson(readFile(look / "gate.json"));
  ASSERT_TRUE(dump);
  const auto gate = runner_test::gateIn(*dump);
  ASSERT_TRUE(gate) << "Share shows the gate";
  EXPECT_TRUE(sharedCopies(look).empty()) << "nothing leaves while the gate is shown";

  const int total = gate->total();
  const auto key = [&gate](int digit) { return gate->keys[static_cast<std::size_t>(digit)]; };
  struct Case {
    const char* name;
    std::string answer;
    std::size_t copies;
  };
  const Case cases[] = {
      {"the right total", runner_test::typeLines(1.5, *gate, total), 1},
      {"the right total's last key held through the end of the run",
       runner_test::tapLines(1.5, key(total / 10)) + "1.7 down " +
           std::to_string(int(key(total % 10).x)) + " " + std::to_string(int(key(total % 10).y)) +
           "\n",
       0},
      {"a wrong total, then the right one where the keys stood",
       runner_test::typeLines(1.5, *gate, (total + 1) % 100) +
           runner_test::typeLines(1.9, *gate, total),
       0},
      {"a wrong first digit cleared, then the right total",
       runner_test::tapLines(1.5, key((total / 10 + 1) % 10)) +
           runner_test::tapLines(1.7, gate->clear) + runner_test::typeLines(1.9, *gate, total),
       1},
      {"the cross", runner_test::tapLines(1.5, gate->cross), 0},
      {"Back", "1.5 key back\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    writeFile(temp / "share.replay", share + c.answer);
    std::vector<std::string> options = seeded;
    options.insert(options.end(), {"--replay", "share.replay", "--trace", "trace.txt"});
    Outcome run = launch(temp, options);
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto copies = sharedCopies(temp);
    ASSERT_EQ(copies.size(), c.copies);
    if (!copies.empty()) {
      EXPECT_EQ(readFile(copies[0].string()),
                readFile(temp / "share/engine-example/Image_Save.png"));
    }
    EXPECT_TRUE(hasLine(traceLines(temp / "trace.txt"), "1.217 host ShowShareDailog ()V called"));
  }
}

/// The sums of the two gates a run meets (Share, the cross, Share again), launched with `more`.
std::vector<std::pair<int, int>> gatesOfARun(const std::vector<std::string>& more) {
  TempFolder temp;
  writeFile(temp / "gates.replay",
            "1.2 down 950 74\n1.25 up 950 74\n1.4 dump first.json\n"
            "1.5 down 830 202\n1.55 up 830 202\n"
            "1.8 down 950 74\n1.85 up 950 74\n2.0 dump second.json\n");
  std::vector<std::string> options = {"--headless", "--replay", "gates.replay"};
  options.insert(options.end(), more.begin(), more.end());
  const Outcome run = launch(temp, options);
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<std::pair<int, int>> sums;
  for (const char* name : {"first.json", "second.json"}) {
    const auto dump = runner_test::parseJson(readFile(temp / name));
    const auto gate = dump ? runner_test::gateIn(*dump) : std::nullopt;
    EXPECT_TRUE(gate) << name << " shows no gate";
    if (gate) sums.emplace_back(gate->first, gate->second);
  }
  return sums;
}

TEST(Launcher, TheGateAsksOtherSumsAtEveryStartUnlessASeedIsGiven) {
  const auto first = gatesOfARun({});
  const auto second = gatesOfARun({});
  ASSERT_EQ(first.size(), 2u);
  // Two starts asking the same two sums by chance: about one in ten million; one start never
  // asks the same total twice running.
  EXPECT_NE(first, second) << "two starts without a seed asked the same sums";
  EXPECT_NE(first[0], first[1]) << "Share again asks a new sum";
  const auto seeded = gatesOfARun({"--seed", "9"});
  ASSERT_EQ(seeded.size(), 2u);
  EXPECT_EQ(gatesOfARun({"--seed", "9"}), seeded) << "a seed asks the same sums again";
  EXPECT_NE(gatesOfARun({"--seed", "10"}), seeded);
}

TEST(Launcher, QuitOnExitDialogEndsTheRunCleanlyAtTheBackKey) {
  TempFolder temp;
  Outcome run = launch(temp, {"--headless", "--quit-on-exit-dialog", "--replay",
                              kScripts + "/meadow.replay", "--trace", "trace.txt"});
  ASSERT_EQ(run.status, 0) << run.errors;
  auto trace = traceLines(temp / "trace.txt");
  auto called = std::find(trace.begin(), trace.end(), "2.000 host showExitDialog ()V called");
  // The host line is written once the call returns; the music stopped inside it.
  ASSERT_NE(called, trace.end());
  ASSERT_NE(called, trace.begin());
  EXPECT_EQ(*(called - 1), "2.000 music stop");
  EXPECT_TRUE(fs::exists(temp / "meadow.json"));
  EXPECT_FALSE(fs::exists(temp / "meadow-end.json"));
}

TEST(Launcher, AMalformedReplayLineStopsBeforeAnythingRunsWithItsLineNumber) {
  TempFolder temp;
  writeFile(temp / "bad.replay", "# fine so far\n0 screenshot a.png\n0.5 tap 3 4\n");
  Outcome run = launch(temp, {"--headless", "--replay", "bad.replay"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("bad.replay:3: unknown event 'tap'"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists(temp / "a.png"));
}

TEST(Launcher, ABadFingerNumberStopsTheRunWithItsLineNumber) {
  for (const char* finger : {"10", "-1", "2.5", "thumb"}) {
    TempFolder temp;
    writeFile(temp / "palm.replay",
              std::string("0 down 10 700 1\n0.1 screenshot a.png\n0.2 down 5 5 ") + finger + "\n");
    Outcome run = launch(temp, {"--headless", "--replay", "palm.replay"});
    EXPECT_EQ(run.status, 2) << finger;
    EXPECT_NE(run.errors.find("palm.replay:3: finger '" + std::string(finger) + "'"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(temp / "a.png")) << finger;
  }
}

TEST(Launcher, AnImportedFilesRoadsWaitAndADamagedOneStopsTheStart) {
  const std::string file = "footprint-trails roads 1\ncount 2\n" +
                           sharing::encodeRoadCode(kImportedRoad).value() + "\n" +
                           sharing::encodeRoadCode(kImportedRoad).value() + "\n";
  TempFolder temp;
  writeFile(temp / "two.footprints", file);
  Outcome run = launch(temp, {"--headless", "--import", "two.footprints"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("Roads from two.footprints waiting in the grown-ups' corner: 2"),
            std::string::npos)
      << run.errors;

  std::string damaged = file;
  damaged[damaged.size() - 5] = damaged[damaged.size() - 5] == 'A' ? 'B' : 'A';
  writeFile(temp / "damaged.footprints", damaged);
  run = launch(temp, {"--headless", "--import", "damaged.footprints", "--trace", "trace.txt"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("--import: damaged.footprints: line 4: the road code has a wrong "
                            "checksum"),
            std::string::npos)
      << run.errors;
  EXPECT_FALSE(fs::exists(temp / "trace.txt")) << "nothing starts";
}

TEST(Launcher, BadOptionsExitWithTwoAndSayWhy) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--headless", "--window", "0x0"}, "--window: '0x0' is not a size"},
      {{"--headless", "--replay", "missing.replay"}, "--replay: cannot read missing.replay"},
      {{"--headless", "--assets", "no-such-folder"}, "--assets: no-such-folder is not a folder"},
      {{"--headless", "--trace", "no-such-folder/trace.txt"}, "--trace: cannot write"},
      {{"--headless", "--import", "missing.footprints"},
       "--import: missing.footprints: cannot be read"},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    Outcome run = launch(temp, c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments.back();
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  }
}

TEST(Launcher, AnOutputThatCannotBeWrittenFailsTheRunWithOne) {
  TempFolder temp;
  // A folder where the screenshot would go.
  std::filesystem::create_directory(temp / "shot.png");
  writeFile(temp / "shot.replay", "1 screenshot shot.png\n");
  Outcome run = launch(temp, {"--headless", "--replay", "shot.replay"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("shot.replay: line 1: cannot write the screenshot"), std::string::npos)
      << run.errors;
}

TEST(Launcher, HelpListsEveryOption) {
  TempFolder temp;
  Outcome run = launch(temp, {"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--window WxH", "--fullscreen", "--headless", "--replay FILE",
                             "--trace FILE", "--assets DIR", "--data-dir DIR", "--import FILE",
                             "--seed N", "--quit-on-exit-dialog", "--help"}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

}  // namespace

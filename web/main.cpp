// The browser launcher: the game on the page's canvas, or (with --replay, which the page passes
// for ?replay=FILE) a replay script played at fixed 1/60 s steps, its trace, dumps and
// screenshots handed back to the page. The page passes its query as launcher options.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FootprintsFile.h"
#include "LaunchPlan.h"
#include "LauncherOptions.h"
#include "MakeApplication.h"
#include "PageHost.h"
#include "RoadArrival.h"
#include "RoadCode.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/RecordingAudio.h"
#include "engine/ReplayScript.h"
#include "engine/SceneDump.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/web/WebBackend.h"

namespace {

// Where the page puts what it fetched, the lasting writable folder, and where a replay's outputs
// go.
constexpr const char* kAssetsFolder = "/assets";
constexpr const char* kLastingFolder = "/data";
constexpr const char* kDataFolder = "/data/";
constexpr const char* kOutputFolder = "/out";
// Room for the page's own address in front of a road's code.
constexpr std::size_t kMaxAddressBytes = 4096;

struct Launch {
  desktop::LauncherOptions options;
  engine::ReplayScript script;
  std::unique_ptr<engine::Application> app;
  std::unique_ptr<engine::web::Canvas> canvas;
  /// Ends the run going on: the replay, or the page's frame loop.
  std::function<void()> endRun;
};

Launch& current() {
  static Launch launch;
  return launch;
}

// Fetches the pictures of `density` and everything else the game plays, then calls
// ft_assets_ready.
EM_JS(void, fetchAssets, (float density), { Module.ftFetchAssets(density); });
EM_JS(void, addTraceLine, (const char* line), { Module.ftTrace.push(UTF8ToString(line)); });
// Hands the end of a run to the page: its status, the error and every file in `folder`.
EM_JS(void, handBack, (int status, const char* error, const char* folder),
      { Module.ftFinished(status, UTF8ToString(error), UTF8ToString(folder)); });

// The page going away (closed, left, or kept in the back/forward cache) saves the store, as the
// desktop does when it ends; the store's durable hook then saves the lasting folder.
EM_JS(void, saveOnPageHide, (), {
  window.addEventListener(
      "pagehide", function() { Module["_ft_page_hidden"](); });
});

int finish(int status, const std::string& error) {
  if (!error.empty()) engine::log("%s", error.c_str());
  handBack(status, error.c_str(), kOutputFolder);
  return status;
}

bool loadScript(const std::string& path, engine::Size view, engine::ReplayScript& script,
                std::string& error) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                           &std::fclose);
  if (!in) {
    error = "--replay: cannot read " + path;
    return false;
  }
  // Never more than one byte past the cap is read.
  std::string text(engine::ReplayLimits::kMaxTextBytes + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), in.get()));
  if (text.size() > engine::ReplayLimits::kMaxTextBytes) {
    error = "--replay: " + path + " is larger than " +
            std::to_string(engine::ReplayLimits::kMaxTextBytes >> 20) + " MiB";
    return false;
  }
  engine::ReplayParseResult result = engine::parseReplayScript(text, view);
  if (!result.ok) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    error = name + (result.errorLine > 0 ? ":" + std::to_string(result.errorLine) : "") + ": " +
            result.error;
    return false;
  }
  script = std::move(result.script);
  return true;
}

/// The sounds the page fetched, to be decoded before they are first played.
std::vector<std::string> packagedSounds() {
  std::vector<std::string> sounds;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kAssetsFolder, error)) {
    if (entry.path().extension() == ".mp3") sounds.push_back(entry.path().string());
  }
  return sounds;
}

/// A replay starts from an empty writable folder each time, as a headless run with a fresh
/// --data-dir does; a player's settings last in the browser.
void setUpStage(engine::Stage& stage, const desktop::LauncherOptions& options) {
  if (!options.trace.empty()) {
    stage.trace().setSink([](const std::string& line) { addTraceLine(line.c_str()); });
  }
  stage.random().reseed(options.seed);
  auto files = engine::posix::createStorage();
  stage.files().setStorage(options.headless ? std::move(files)
                                            : engine::web::createLastingStorage(std::move(files)));
  stage.files().setAssetsDirectory(kAssetsFolder);
  stage.files().setWritableDirectory(kDataFolder);
  stage.files().setSearchPaths({kDataFolder});
}

std::unique_ptr<engine::HostChannel> pageHost(const desktop::LauncherOptions& options) {
  web::PageHostSettings settings;
  settings.classPath = applicationHostClass();
  settings.headless = options.headless;
  settings.quitOnExitDialog = options.quitOnExitDialog;
  settings.gateSeed = options.gateSeed;
  settings.sharedPicture = std::string(kDataFolder) + "Image_Save.png";
  settings.quit = [] {
    engine::Stage& stage = engine::Stage::instance();
    stage.audio().stopMusic();
    stage.store().flush();
    if (current().endRun) current().endRun();
  };
  return std::make_unique<web::PageHost>(std::move(settings));
}

void reportArrival(const char* from, const sharing::Arrival& arrival) {
  if (arrival.fault.empty()) {
    engine::log("Roads from %s waiting in the grown-ups' corner: %zu", from, arrival.roads);
  } else {
    engine::log("Roads from %s refused: %s", from, arrival.fault.c_str());
  }
}

int playReplay(Launch& launch) {
  // The script's dumps and screenshots land here for the page to hand back.
  std::error_code error;
  std::filesystem::create_directories(kOutputFolder, error);
  std::filesystem::current_path(kOutputFolder, error);
  engine::HeadlessRunner runner(*launch.app);
  launch.endRun = [&runner] { runner.requestQuit(); };
  engine::HeadlessResult result = runner.run(launch.script);
  launch.endRun = nullptr;
  engine::Stage::instance().store().flush();
  return result.ok ? finish(0, "") : finish(1, launch.options.replay + ": " + result.error);
}

}  // namespace

/// The running scene as the dump of a replay script writes it (window.ftDump() on the page), so
/// whoever drives the page sees what a player sees.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ft_dump() {
  static std::string dump;
  dump = engine::dumpStage();
  return dump.c_str();
}

/// The largest replay script in bytes, for the page to stop reading one at.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t ft_replay_max_bytes() {
  return engine::ReplayLimits::kMaxTextBytes;
}

/// Heard from the page at pagehide.
extern "C" EMSCRIPTEN_KEEPALIVE void ft_page_hidden() {
  engine::Stage::instance().store().flush();
}

/// The longest link the page passes on: a code of the largest road behind a long address. A
/// longer one is cut there and refused as a code cut short.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t ft_road_link_max_bytes() {
  return sharing::kMaxRoadCodeLength + kMaxAddressBytes;
}

/// The largest .footprints file the page reads; a larger one is cut there and refused.
extern "C" EMSCRIPTEN_KEEPALIVE std::size_t ft_roads_file_max_bytes() {
  return sharing::kMaxFootprintsBytes;
}

/// A link the page was opened with or moved to: its road waits in the grown-ups' corner.
extern "C" EMSCRIPTEN_KEEPALIVE void ft_open_road_link(const char* link) {
  reportArrival("a link", sharing::receiveRoadLink(link, sharing::RoadInbox::shared()));
}

/// The text of a .footprints file chosen in the page's file picker: its roads wait in the
/// grown-ups' corner.
extern "C" EMSCRIPTEN_KEEPALIVE void ft_open_roads_file(const char* text) {
  reportArrival("a file", sharing::receiveRoadsFile(text, sharing::RoadInbox::shared()));
}

extern "C" EMSCRIPTEN_KEEPALIVE void ft_assets_ready() {
  Launch& launch = current();
  engine::Stage& stage = engine::Stage::instance();
  if (!launch.options.headless)
    stage.audio().setBackend(engine::web::createWebAudio(packagedSounds()));
  if (!launch.app->launched()) {
    finish(1, "the game did not start");
    return;
  }
  if (launch.options.headless) {
    playReplay(launch);
    return;
  }
  launch.endRun = [&launch] { launch.canvas->requestQuit(); };
  saveOnPageHide();
  launch.canvas->run(*launch.app);
}

int main(int argc, char** argv) {
  Launch& launch = current();
  desktop::ParsedOptions parsed = desktop::parseLauncherOptions(
      std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!parsed.ok) return finish(2, parsed.error);
  launch.options = parsed.options;
  std::string error;
  // The replay's screenshots are counted at the size the replay draws at.
  const engine::Size view{static_cast<float>(launch.options.width),
                          static_cast<float>(launch.options.height)};
  if (!launch.options.replay.empty() &&
      !loadScript(launch.options.replay, view, launch.script, error)) {
    return finish(2, error);
  }
  launch.app = makeApplication();
  if (!launch.app) return finish(1, "the game did not start");

  engine::Stage& stage = engine::Stage::instance();
  setUpStage(stage, launch.options);
  stage.requestContext(*launch.app);
  launch.canvas = engine::web::Canvas::open("#canvas", error);
  if (!launch.canvas) return finish(1, "cannot draw: " + error);
  if (launch.options.headless) {
    // A replay draws at the size its script was written for, whatever the page's size.
    launch.canvas->fixPixelSize(
        {static_cast<float>(launch.options.width), static_cast<float>(launch.options.height)});
  }
  // A replay is silent and recorded, as headless on the desktop; the page plays Web Audio.
  stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
  stage.files().setPictureDensity(desktop::pictureDensityFor(stage.view().frameSize()));
  stage.setHostChannel(pageHost(launch.options));
  const float density = stage.files().pictureDensity();
  if (launch.options.headless) {
    fetchAssets(density);
  } else {
    engine::web::loadLastingFolder(kLastingFolder, [density] { fetchAssets(density); });
  }
  return 0;
}

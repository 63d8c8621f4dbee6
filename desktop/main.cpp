// The desktop launcher: a window with the mouse as the finger, or a headless run of a replay
// script. Exit status 0 done, 1 failed while running, 2 bad options or a bad replay script.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "DesktopHost.h"
#include "LaunchPlan.h"
#include "LauncherOptions.h"
#include "MakeApplication.h"
#include "QuitSignals.h"
#include "RoadHostCalls.h"
#include "RoadInbox.h"
#include "TraceFile.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/RecordingAudio.h"
#include "engine/ReplayScript.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

int fail(int status, const std::string& message) {
  std::fprintf(stderr, "footprint-trails: %s\n", message.c_str());
  if (status == 2) std::fprintf(stderr, "Try 'footprint-trails --help'.\n");
  return status;
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes,
                                         std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::string text;
  text.resize(maxBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > maxBytes) {
    error = path + " is larger than " + std::to_string(maxBytes >> 20) + " MiB";
    return std::nullopt;
  }
  return text;
}

/// Releases the stage's scene, textures and backends while the window, the application and the
/// trace file still exist.
struct StageTeardown {
  ~StageTeardown() {
    engine::Stage& stage = engine::Stage::instance();
    stage.reset();
    stage.trace().setSink({});
  }
};

/// The mixer, opened while the first frames are drawn (looking for a sound card can take longer
/// than the whole start of the game).
std::unique_ptr<engine::AudioBackend> windowAudio() {
  return engine::sdl::createDeferredAudio(
      engine::sdl::createMixerAudio, [](const std::string& error) {
        engine::log("No audio device (%s): playing silently", error.c_str());
        return std::make_unique<engine::RecordingAudio>();
      });
}

/// The script of --replay `path`; false, with `error` naming the file (and the line), when it
/// cannot be read or is malformed.
bool loadScript(const std::string& path, engine::Size view, engine::ReplayScript& script,
                std::string& error) {
  auto text = readSmallFile(path, engine::ReplayLimits::kMaxTextBytes, error);
  if (!text) {
    error = "--replay: " + error;
    return false;
  }
  engine::ReplayParseResult result = engine::parseReplayScript(*text, view);
  if (!result.ok) {
    error = path + (result.errorLine > 0 ? ":" + std::to_string(result.errorLine) : "") + ": " +
            result.error;
    return false;
  }
  script = std::move(result.script);
  return true;
}

/// Points the stage at the plan's folders, `traceFile` (when there is one) and the seed.
void setUpStage(engine::Stage& stage, const desktop::LaunchPlan& plan, std::uint64_t seed,
                desktop::TraceFile* traceFile) {
  if (traceFile) {
    stage.trace().setSink([traceFile](const std::string& line) { traceFile->write(line); });
  }
  stage.random().reseed(seed);
  stage.files().setStorage(engine::posix::createStorage());
  stage.files().setAssetsDirectory(plan.assets);
  stage.files().setWritableDirectory(plan.dataDir);
  stage.files().setSearchPaths({plan.dataDir});
  std::error_code fsError;
  if (!std::filesystem::is_directory(plan.assets, fsError)) {
    engine::log("No assets folder at %s: pictures and sounds will be missing", plan.assets.c_str());
  }
}

/// The headless device of the plan's size, with sound recorded instead of played; false, with
/// `error`, when there is no device.
bool useHeadlessView(engine::Stage& stage, const desktop::LaunchPlan& plan, std::string& error) {
  auto device = engine::sdl::createHeadlessDevice(plan.width, plan.height, error);
  if (!device) return false;
  stage.setRenderDevice(std::move(device));
  stage.view().setFrameSize({static_cast<float>(plan.width), static_cast<float>(plan.height)});
  stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
  return true;
}

/// The plan's window titled `title`, with the mixer opening behind it; null, with `error`, when
/// it cannot open.
std::unique_ptr<engine::sdl::Window> openWindow(engine::Stage& stage,
                                                const desktop::LaunchPlan& plan,
                                                const std::string& title, std::string& error) {
  engine::sdl::WindowOptions windowOptions;
  windowOptions.width = plan.width;
  windowOptions.height = plan.height;
  windowOptions.fullscreen = plan.renderer == desktop::Renderer::Fullscreen;
  windowOptions.title = title;
  auto window = engine::sdl::Window::open(windowOptions, error);
  if (window) stage.audio().setBackend(windowAudio());
  return window;
}

/// The desktop host answering the game: the exit dialog's yes stops the music, saves the store
/// and calls `endRun` (whatever it holds by then).
std::unique_ptr<engine::HostChannel> gameHost(const desktop::LauncherOptions& options,
                                              engine::Stage& stage,
                                              const std::function<void()>& endRun) {
  auto host = std::make_unique<desktop::DesktopHost>();
  desktop::GameHostSettings hostSettings;
  hostSettings.headless = options.headless;
  hostSettings.quitOnExitDialog = options.quitOnExitDialog;
  hostSettings.gateSeed = options.gateSeed;
  hostSettings.quit = [&stage, &endRun] {
    stage.audio().stopMusic();
    stage.store().flush();
    if (endRun) endRun();
  };
  desktop::addGameHostCalls(*host, applicationHostClass(), std::move(hostSettings));
  desktop::addRoadHostCalls(*host, applicationHostClass(), {options.headless, FT_PAGE_ADDRESS});
  return host;
}

/// Runs the game in `window`, or headless through `script` when there is none; the exit status.
int run(engine::Application& app, engine::sdl::Window* window, const engine::ReplayScript& script,
        const std::string& scriptName, std::function<void()>& endRun) {
  if (window) {
    endRun = [window] { window->requestQuit(); };
    return window->run(app);
  }
  engine::HeadlessRunner runner(app);
  endRun = [&runner] { runner.requestQuit(); };
  const desktop::QuitSignals signals(runner);
  engine::HeadlessResult result = runner.run(script);
  endRun = nullptr;
  return result.ok ? 0 : fail(1, scriptName + ": " + result.error);
}

}  // namespace

int main(int argc, char** argv) {
  desktop::ParsedOptions parsed = desktop::parseLauncherOptions(
      std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!parsed.ok) return fail(2, parsed.error);
  const desktop::LauncherOptions& options = parsed.options;
  if (options.help) {
    std::fputs(desktop::launcherUsage().c_str(), stdout);
    return 0;
  }
  engine::ReplayScript script;
  std::string error;
  const engine::Size view{static_cast<float>(options.width), static_cast<float>(options.height)};
  if (!options.replay.empty() && !loadScript(options.replay, view, script, error)) {
    return fail(2, error);
  }

  // The application names its window and its data folder.
  std::unique_ptr<engine::Application> app = makeApplication();
  if (!app) return fail(1, "the game did not start");
  const engine::ApplicationNames names = app->names();
  const desktop::PlannedLaunch planned = desktop::planLaunch(
      options, {desktop::defaultAssetsDirectory(FT_INSTALLED_ASSETS, FT_ASSETS_DIR),
                desktop::defaultDataDirectory(names.shortName)});
  if (!planned.ok) return fail(planned.status, planned.error);
  const desktop::LaunchPlan& plan = planned.plan;
  if (!plan.importedRoads.empty()) {
    engine::log("Roads from %s waiting in the grown-ups' corner: %zu", options.importFile.c_str(),
                plan.importedRoads.size());
    sharing::RoadInbox::shared().add(plan.importedRoads);
  }

  desktop::TraceFile traceFile;
  if (!options.trace.empty() && !traceFile.open(options.trace, error)) {
    return fail(2, "--trace: cannot write " + options.trace + ": " + error);
  }
  // Every exit from here puts the trace in place; one that cannot be written whole fails the run.
  const auto finish = [&](int status) {
    if (options.trace.empty() || traceFile.finish(error)) return status;
    return fail(1, error);
  };

  std::unique_ptr<engine::sdl::Window> window;
  std::function<void()> endRun;
  StageTeardown teardown;
  engine::Stage& stage = engine::Stage::instance();
  setUpStage(stage, plan, options.seed, options.trace.empty() ? nullptr : &traceFile);
  // The application says what its drawing context should offer before any device exists.
  stage.requestContext(*app);
  if (plan.renderer == desktop::Renderer::Headless) {
    if (!useHeadlessView(stage, plan, error)) {
      return finish(fail(1, "cannot draw headless: " + error));
    }
  } else {
    window = openWindow(stage, plan, names.title, error);
    if (!window) return finish(fail(1, "cannot open a window: " + error));
  }
  stage.files().setPictureDensity(desktop::pictureDensityFor(stage.view().frameSize()));
  stage.setHostChannel(gameHost(options, stage, endRun));
  if (!app->launched()) return finish(fail(1, "the game did not start"));

  const int status = run(*app, window.get(), script, options.replay, endRun);
  stage.store().flush();
  return finish(status);
}

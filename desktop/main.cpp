// The desktop launcher: a window with the mouse as the finger, or a headless run of a replay
// script. Exit status 0 done, 1 failed while running, 2 bad options or a bad replay script.
#include <algorithm>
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
#include "LauncherOptions.h"
#include "MakeApplication.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/RecordingAudio.h"
#include "engine/ReplayScript.h"
#include "engine/Stage.h"
#include "engine/posix/PosixStorage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

/// The game's design space; the picture density is chosen against it.
constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 768;
/// Above this design-to-pixel scale the 2x pictures are used.
constexpr float kDoubleDensityScale = 1.25f;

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

/// 2 when the view magnifies the design space by more than kDoubleDensityScale on either axis.
float pictureDensityFor(engine::Size frame) {
  float scale = std::max(frame.width / kDesignWidth, frame.height / kDesignHeight);
  return scale > kDoubleDensityScale ? 2.0f : 1.0f;
}

/// The mixer, opened while the first frames are drawn (looking for a sound card can take longer
/// than the whole start of the game).
std::unique_ptr<engine::AudioBackend> windowAudio() {
  return engine::sdl::createDeferredAudio(
      engine::sdl::createMixerAudio, [](const std::string& error) {
        engine::log("No audio device (%s): playing silently", error.c_str());
        return std::make_unique<engine::RecordingAudio>();
      });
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
  if (!options.replay.empty()) {
    std::string error;
    auto text = readSmallFile(options.replay, engine::ReplayLimits::kMaxTextBytes, error);
    if (!text) return fail(2, "--replay: " + error);
    engine::ReplayParseResult result = engine::parseReplayScript(*text);
    if (!result.ok) {
      std::string where = options.replay;
      if (result.errorLine > 0) where += ":" + std::to_string(result.errorLine);
      return fail(2, where + ": " + result.error);
    }
    script = std::move(result.script);
  }

  std::error_code fsError;
  std::string assets =
      options.assets.empty() ? desktop::defaultAssetsDirectory(FT_ASSETS_DIR) : options.assets;
  if (!options.assets.empty() && !std::filesystem::is_directory(assets, fsError)) {
    return fail(2, "--assets: " + assets + " is not a folder");
  }
  // The application names its window and its data folder.
  std::unique_ptr<engine::Application> app = makeApplication();
  if (!app) return fail(1, "the game did not start");
  const engine::ApplicationNames names = app->names();
  std::string dataDir =
      options.dataDir.empty() ? desktop::defaultDataDirectory(names.shortName) : options.dataDir;
  if (dataDir.empty()) return fail(1, "no home folder for the game's data: give --data-dir");

  std::ofstream traceFile;
  if (!options.trace.empty()) {
    traceFile.open(options.trace, std::ios::binary | std::ios::trunc);
    if (!traceFile) return fail(2, "--trace: cannot write " + options.trace);
  }

  std::unique_ptr<engine::sdl::Window> window;
  std::function<void()> endRun;
  StageTeardown teardown;

  engine::Stage& stage = engine::Stage::instance();
  if (traceFile.is_open()) {
    stage.trace().setSink([&traceFile](const std::string& line) {
      traceFile << line << '\n';
      traceFile.flush();
    });
  }
  stage.random().reseed(options.seed);
  stage.files().setStorage(engine::posix::createStorage());
  stage.files().setAssetsDirectory(assets);
  stage.files().setWritableDirectory(dataDir);
  stage.files().setSearchPaths({dataDir});
  if (!std::filesystem::is_directory(assets, fsError)) {
    engine::log("No assets folder at %s: pictures and sounds will be missing", assets.c_str());
  }

  // The application says what its drawing context should offer before any device exists.
  stage.requestContext(*app);

  std::string error;
  if (options.headless) {
    auto device = engine::sdl::createHeadlessDevice(options.width, options.height, error);
    if (!device) return fail(1, "cannot draw headless: " + error);
    stage.setRenderDevice(std::move(device));
    stage.setFrameSize({static_cast<float>(options.width), static_cast<float>(options.height)});
    stage.audio().setBackend(std::make_unique<engine::RecordingAudio>());
  } else {
    engine::sdl::WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.title = names.title;
    window = engine::sdl::Window::open(windowOptions, error);
    if (!window) return fail(1, "cannot open a window: " + error);
    stage.audio().setBackend(windowAudio());
  }
  stage.files().setPictureDensity(pictureDensityFor(stage.frameSize()));

  auto host = std::make_unique<desktop::DesktopHost>();
  desktop::GameHostSettings hostSettings;
  hostSettings.headless = options.headless;
  hostSettings.quitOnExitDialog = options.quitOnExitDialog;
  hostSettings.quit = [&stage, &endRun] {
    stage.audio().stopMusic();
    stage.store().flush();
    if (endRun) endRun();
  };
  desktop::addGameHostCalls(*host, applicationHostClass(), std::move(hostSettings));
  stage.setHostChannel(std::move(host));

  if (!app->launched()) return fail(1, "the game did not start");

  int status = 0;
  if (window) {
    endRun = [&window] { window->requestQuit(); };
    status = window->run(*app);
  } else {
    engine::HeadlessRunner runner(*app);
    endRun = [&runner] { runner.requestQuit(); };
    engine::HeadlessResult result = runner.run(script);
    endRun = nullptr;
    if (!result.ok) status = fail(1, options.replay + ": " + result.error);
  }
  stage.store().flush();
  return status;
}

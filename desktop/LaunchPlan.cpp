#include "LaunchPlan.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "FootprintsFile.h"

namespace desktop {

namespace {

// The game's design space; the picture density is chosen against it.
constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 768;
// Above this magnification the 1x pictures look soft.
constexpr float kDoubleDensityScale = 1.25f;

PlannedLaunch refused(int status, std::string error) {
  PlannedLaunch refusal;
  refusal.status = status;
  refusal.error = std::move(error);
  return refusal;
}

Renderer rendererFor(const LauncherOptions& options) {
  if (options.headless) return Renderer::Headless;
  return options.fullscreen ? Renderer::Fullscreen : Renderer::Window;
}

}  // namespace

PlannedLaunch planLaunch(const LauncherOptions& options, const LaunchDefaults& defaults) {
  std::error_code error;
  if (!options.assets.empty() && !std::filesystem::is_directory(options.assets, error)) {
    return refused(2, "--assets: " + options.assets + " is not a folder");
  }
  PlannedLaunch planned;
  LaunchPlan& plan = planned.plan;
  if (!options.importFile.empty()) {
    sharing::FootprintsRead imported = sharing::readFootprintsFile(options.importFile);
    if (imported.error != sharing::FootprintsError::None) {
      return refused(
          2, "--import: " + options.importFile + ": " + sharing::describeFootprintsFault(imported));
    }
    plan.importedRoads = std::move(imported.roads);
  }
  plan.renderer = rendererFor(options);
  plan.width = options.width;
  plan.height = options.height;
  plan.assets = options.assets.empty() ? defaults.assets : options.assets;
  plan.dataDir = options.dataDir.empty() ? defaults.dataDir : options.dataDir;
  if (plan.dataDir.empty())
    return refused(1, "no home folder for the game's data: give --data-dir");
  planned.ok = true;
  return planned;
}

float pictureDensityFor(engine::Size viewPixels) {
  // The game lays out in landscape whatever the screen's shape: an upright screen shows the
  // design space across its shorter side.
  const float longer = std::max(viewPixels.width, viewPixels.height);
  const float shorter = std::min(viewPixels.width, viewPixels.height);
  const float scale = std::max(longer / kDesignWidth, shorter / kDesignHeight);
  return scale > kDoubleDensityScale ? 2.0f : 1.0f;
}

}  // namespace desktop

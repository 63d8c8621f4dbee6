// What the launcher does with its options: how it draws, at what size, with which pictures and
// folders. Decided here, before anything opens, so the launcher and the tests share one rule.
#pragma once

#include <string>
#include <vector>

#include "DrawnRoad.h"
#include "LauncherOptions.h"
#include "engine/Geometry.h"

namespace desktop {

/// Where the frames go.
enum class Renderer { Window, Fullscreen, Headless };

/// The folders the launcher takes where the options name none.
struct LaunchDefaults {
  /// The packaged assets (defaultAssetsDirectory).
  std::string assets;
  /// The writable folder (defaultDataDirectory of the application's short name); empty when
  /// there is no home to put it in.
  std::string dataDir;
};

struct LaunchPlan {
  Renderer renderer = Renderer::Window;
  /// The view asked for, in pixels; a window on a high-density screen may get more.
  int width = 1024;
  int height = 768;
  std::string assets;
  std::string dataDir;
  /// The roads of --import's file, every one checked.
  std::vector<DrawnRoad> importedRoads;
};

/// The plan, or why there is none and the exit status that says so.
struct PlannedLaunch {
  bool ok = false;
  LaunchPlan plan;
  /// 2 for a bad option, 1 for a machine the launcher cannot run on.
  int status = 0;
  std::string error;
};

/// The plan for `options`: a given assets folder must exist and a given --import file must be a
/// whole .footprints file (status 2), and without --data-dir the default writable folder must be
/// known (status 1).
PlannedLaunch planLaunch(const LauncherOptions& options, const LaunchDefaults& defaults);

/// Pixels per design unit for a screen of `viewPixels`: 2 (the pictures in 2x/) when it magnifies
/// the 1024 x 768 design space by more than 1.25 on either axis, its longer side across (the
/// game lays out in landscape on an upright screen too), else 1.
float pictureDensityFor(engine::Size viewPixels);

}  // namespace desktop

// The launcher's command line and the folders it defaults to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct LauncherOptions {
  /// Window (or headless view) size in pixels.
  int width = 1024;
  int height = 768;
  bool fullscreen = false;
  bool headless = false;
  /// Replay script to play (headless only); empty for none.
  std::string replay;
  /// Trace file to write; empty for none.
  std::string trace;
  /// Packaged assets folder; empty for the default.
  std::string assets;
  /// Writable folder; empty for the default.
  std::string dataDir;
  /// A .footprints file whose roads wait in the grown-ups' corner; empty for none.
  std::string importFile;
  /// Seed of the engine's random source.
  std::uint64_t seed = 1;
  /// Seed of the share gate's own source: --seed's when one is given (a replay that meets the
  /// gate passes it), else none, and the gate draws from the platform's entropy.
  std::optional<std::uint64_t> gateSeed;
  /// Answer the exit dialog with yes without showing it.
  bool quitOnExitDialog = false;
  bool help = false;
};

/// The options, or the first mistake in them.
struct ParsedOptions {
  bool ok = false;
  LauncherOptions options;
  std::string error;
};

/// Parses the arguments after the program name. Values follow their option as the next
/// argument or after '=' ("--window 800x600", "--window=800x600").
ParsedOptions parseLauncherOptions(const std::vector<std::string>& arguments);

/// The --help text.
std::string launcherUsage();

/// The writable folder when none is given: $XDG_DATA_HOME/`folderName` when that is an absolute
/// path, else $HOME/.local/share/`folderName`. Empty when neither is known.
std::string defaultDataDirectory(const std::string& folderName);

/// The assets folder of the program at `program` when none is given: `installedAssets` (a path
/// relative to the program's folder, as `cmake --install` lays them out) when that is a folder,
/// else `builtAssets` when it exists and the program is the build tree's (in the folder above
/// them, or unknown), else "assets" next to the program. An installed launcher thus takes only
/// its own assets, whether or not the build tree it came from is still there.
std::string assetsDirectoryFor(const std::filesystem::path& program,
                               const std::string& installedAssets, const std::string& builtAssets);

/// assetsDirectoryFor the running program (/proc/self/exe).
std::string defaultAssetsDirectory(const std::string& installedAssets,
                                   const std::string& builtAssets);

/// The user's home folder ($HOME, else the password database); empty when unknown.
std::string homeDirectory();

}  // namespace desktop

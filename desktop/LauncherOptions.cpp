#include "LauncherOptions.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/PngCodec.h"

namespace desktop {

namespace {

constexpr int kMinSide = 16;
// A view larger than the largest picture could not be drawn or saved.
constexpr int kMaxSide = engine::kMaxPictureSide;

/// Digits only, no sign, at most `max`.
std::optional<std::uint64_t> parseUnsigned(const std::string& text, std::uint64_t max) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

bool parseWindowSize(const std::string& text, LauncherOptions& options) {
  std::size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto width = parseUnsigned(text.substr(0, x), kMaxSide);
  auto height = parseUnsigned(text.substr(x + 1), kMaxSide);
  if (!width || !height || *width < kMinSide || *height < kMinSide) return false;
  options.width = static_cast<int>(*width);
  options.height = static_cast<int>(*height);
  return true;
}

struct Parser {
  const std::vector<std::string>& arguments;
  std::size_t index = 0;
  ParsedOptions result;

  bool fail(std::string message) {
    result.error = std::move(message);
    return false;
  }

  /// The value of option `name`: after '=' or the next argument.
  std::optional<std::string> value(const std::string& name,
                                   const std::optional<std::string>& afterEquals,
                                   const std::string& what) {
    std::optional<std::string> text = afterEquals;
    if (!text && index + 1 < arguments.size()) text = arguments[++index];
    if (!text || text->empty()) {
      fail(name + " needs " + what);
      return std::nullopt;
    }
    return text;
  }

  bool option(const std::string& argument) {
    std::string name = argument;
    std::optional<std::string> afterEquals;
    if (std::size_t equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      afterEquals = argument.substr(equals + 1);
    }
    LauncherOptions& options = result.options;
    const std::pair<const char*, bool LauncherOptions::*> flags[] = {
        {"--fullscreen", &LauncherOptions::fullscreen},
        {"--headless", &LauncherOptions::headless},
        {"--quit-on-exit-dialog", &LauncherOptions::quitOnExitDialog},
        {"--help", &LauncherOptions::help},
        {"-h", &LauncherOptions::help},
    };
    for (const auto& [flag, member] : flags) {
      if (name != flag) continue;
      if (afterEquals) return fail(name + " takes no value");
      options.*member = true;
      return true;
    }
    if (name == "--window") {
      auto text = value(name, afterEquals, "a size WxH in pixels, such as 1024x768");
      if (!text) return false;
      if (!parseWindowSize(*text, options)) {
        return fail("--window: '" + *text + "' is not a size WxH with sides from " +
                    std::to_string(kMinSide) + " to " + std::to_string(kMaxSide) + " pixels");
      }
      return true;
    }
    if (name == "--seed") {
      auto text = value(name, afterEquals, "a whole number");
      if (!text) return false;
      auto seed = parseUnsigned(*text, UINT64_MAX);
      if (!seed) return fail("--seed: '" + *text + "' is not a whole number from 0 to 2^64-1");
      options.seed = *seed;
      options.gateSeed = *seed;
      return true;
    }
    std::string* path = name == "--replay"     ? &options.replay
                        : name == "--trace"    ? &options.trace
                        : name == "--assets"   ? &options.assets
                        : name == "--data-dir" ? &options.dataDir
                        : name == "--import"   ? &options.importFile
                                               : nullptr;
    if (!path) return fail("unknown option '" + name + "'");
    auto text = value(name, afterEquals,
                      name == "--assets" || name == "--data-dir" ? "a folder" : "a file");
    if (!text) return false;
    *path = *text;
    return true;
  }

  bool parse() {
    for (; index < arguments.size(); ++index) {
      const std::string& argument = arguments[index];
      if (argument.size() < 2 || argument[0] != '-') {
        return fail("unexpected argument '" + argument + "'");
      }
      if (!option(argument)) return false;
    }
    const LauncherOptions& options = result.options;
    if (options.help) return true;
    if (options.fullscreen && options.headless) {
      return fail("--fullscreen and --headless do not go together");
    }
    if (!options.replay.empty() && !options.headless) {
      return fail("--replay plays a script without a window: add --headless");
    }
    return true;
  }
};

}  // namespace

ParsedOptions parseLauncherOptions(const std::vector<std::string>& arguments) {
  Parser parser{arguments, 0, {}};
  parser.result.ok = parser.parse();
  return parser.result;
}

std::string launcherUsage() {
  return "Usage: footprint-trails [OPTION]...\n"
         "Footprint Trails: drag a finger along the road, from Start to Finish.\n"
         "\n"
         "  --window WxH           window size in pixels (default 1024x768)\n"
         "  --fullscreen           fill the screen\n"
         "  --headless             run without a window, in fixed 1/60 s steps\n"
         "  --replay FILE          play a replay script (with --headless)\n"
         "  --trace FILE           write the event trace to FILE\n"
         "  --assets DIR           the game's pictures, sounds and particle files\n"
         "  --data-dir DIR         the writable folder (default\n"
         "                         $XDG_DATA_HOME/footprint-trails or\n"
         "                         ~/.local/share/footprint-trails)\n"
         "  --import FILE          open the roads of a .footprints file in the\n"
         "                         grown-ups' corner\n"
         "  --seed N               seed of the random sources: the game's (default 1)\n"
         "                         and the share gate's (default: fresh entropy)\n"
         "  --quit-on-exit-dialog  answer the exit dialog with yes without showing it\n"
         "  --help                 show this help\n"
         "\n"
         "Mouse: the finger. Escape: the Back key.\n"
         "Exit status: 0 done, 1 failed while running, 2 bad options or replay script.\n";
}

std::string homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    return entry->pw_dir;
  }
  return {};
}

std::string defaultDataDirectory(const std::string& folderName) {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return std::string(dataHome) + "/" + folderName;
  std::string home = homeDirectory();
  if (home.empty()) return {};
  return home + "/.local/share/" + folderName;
}

std::string assetsDirectoryFor(const std::filesystem::path& program,
                               const std::string& installedAssets, const std::string& builtAssets) {
  std::error_code error;
  const std::filesystem::path folder = program.parent_path();
  if (!program.empty() && !installedAssets.empty()) {
    const std::filesystem::path installed = (folder / installedAssets).lexically_normal();
    if (std::filesystem::is_directory(installed, error)) return installed.string();
  }
  // The build tree's assets are only for the build tree's own launcher, beside them.
  const bool inBuildTree =
      program.empty() ||
      std::filesystem::equivalent(folder, std::filesystem::path(builtAssets).parent_path(), error);
  if (!builtAssets.empty() && inBuildTree && std::filesystem::is_directory(builtAssets, error)) {
    return builtAssets;
  }
  return program.empty() ? "assets" : (folder / "assets").string();
}

std::string defaultAssetsDirectory(const std::string& installedAssets,
                                   const std::string& builtAssets) {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) program.clear();
  return assetsDirectoryFor(program, installedAssets, builtAssets);
}

}  // namespace desktop

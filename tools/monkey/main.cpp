// build/monkey: a seeded random-event soak of the whole game, headless, checked after every
// event. Exit status 0 when every invariant held, 1 when one broke (the replay is written),
// 2 for bad options.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "Soak.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Points at the running soak so that the handlers, which take no context argument, can reach it.
// It is null before the soak is built and again after run() returns; the handlers then write
// nothing.
const monkey::Soak* crashing = nullptr;

// Writes the replay first, then puts the default action back and raises the same signal, so the
// process still ends with that signal's status. Without SIG_DFL the raise would lead back into
// this handler.
void onCrash(int signal) {
  if (crashing) crashing->writeCrashReplay();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

#if defined(__SANITIZE_ADDRESS__)
// Does not raise a signal, since the sanitizer calls this while it is already ending the process.
void onSanitizerDeath() {
  if (crashing) crashing->writeCrashReplay();
}
#endif

// More events than a soak of days sends; also keeps the count inside a long.
constexpr std::uint64_t kMaxEvents = 1000000000000;

// Digits are checked first because strtoull would accept leading spaces and a sign, and would wrap
// "-1" to a huge value. A number past 64 bits, such as 18446744073709551616, sets ERANGE and gives
// empty; "0" is a valid result, so callers set their own lower bound.
std::optional<std::uint64_t> parseCount(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return {};
  return value;
}

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool isFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

int usage(const char* problem) {
  if (problem) std::fprintf(stderr, "monkey: %s\n", problem);
  std::fprintf(problem ? stderr : stdout,
               "Usage: monkey [--seed N] [--events N] [--assets DIR] [--failure PREFIX]\n"
               "              [--record FILE] [--launcher PATH] [--keep-screens]\n"
               "  --seed N          seed of the event stream (default: a fresh one, printed)\n"
               "  --events N        events to send (default 10000)\n"
               "  --assets DIR      the built game assets (default: the build's)\n"
               "  --failure PREFIX  on a failure, PREFIX.txt gets the replay script and\n"
               "                    PREFIX.json the scene (default monkey-failure)\n"
               "  --record FILE     also on success, FILE gets the last session's replay,\n"
               "                    FILE.json the scene at its end\n"
               "  --launcher PATH   the launcher named in the replay command\n"
               "  --keep-screens    keep every screen alive: a leak the memory rules must\n"
               "                    catch (the soak's own test)\n");
  return problem ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  monkey::SoakOptions options;
  options.assets = FT_ASSETS_DIR;
  options.launcher = FT_LAUNCHER;
  options.seed = std::random_device{}();
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help") return usage(nullptr);
    if (name == "--keep-screens") {
      options.keepScreens = true;
      continue;
    }
    // An option without a value has to be handled above this check, because from here on the next
    // argument is consumed as the value.
    if (i + 1 >= argc) return usage((name + " needs a value").c_str());
    const std::string value = argv[++i];
    if (name == "--seed") {
      const auto number = parseCount(value);
      if (!number) return usage(("--seed: '" + value + "' is not a whole number").c_str());
      options.seed = *number;
    } else if (name == "--events") {
      const auto number = parseCount(value);
      if (!number || *number < 1 || *number > kMaxEvents) {
        return usage(("--events: '" + value + "' is not a whole number from 1 to " +
                      std::to_string(kMaxEvents))
                         .c_str());
      }
      // The cast cannot overflow, as the count was just held to kMaxEvents.
      options.events = static_cast<long>(*number);
    } else if (name == "--assets") {
      if (!isFolder(value)) return usage(("--assets: '" + value + "' is not a folder").c_str());
      options.assets = value;
    } else if (name == "--failure") {
      options.failurePrefix = value;
    } else if (name == "--record") {
      options.record = value;
    } else if (name == "--launcher") {
      options.launcher = value;
    } else {
      return usage(("unknown option " + name).c_str());
    }
  }
  std::printf("monkey: seed %llu, %ld events\n", static_cast<unsigned long long>(options.seed),
              options.events);
  // Flushed now so the seed is already out if the process dies midway.
  std::fflush(stdout);

  // The game logs a line for many touches; over a long soak that is noise. What the game said
  // last comes with a failure; sanitizer reports still reach the real stderr.
  const int realStderr = dup(STDERR_FILENO);
  // The real stderr is duplicated before dup2 replaces it; if either descriptor is missing, stderr
  // stays as it was.
  const int quiet = open("/dev/null", O_WRONLY);
  if (realStderr >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
  if (quiet >= 0) close(quiet);
#if defined(__SANITIZE_ADDRESS__)
  if (realStderr >= 0) __sanitizer_set_report_fd(reinterpret_cast<void*>(realStderr));
  __sanitizer_set_death_callback(onSanitizerDeath);
#endif
  // The final 0 keeps a driver already set in the environment. Both are set before the Soak is
  // built.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);

  monkey::Soak soak(options);
  crashing = &soak;
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, onCrash);
  const int status = soak.run();
  // Cleared while the soak still exists, so a sanitizer report during exit cannot reach a
  // destroyed object.
  crashing = nullptr;
  std::fflush(stdout);
  return status;
}

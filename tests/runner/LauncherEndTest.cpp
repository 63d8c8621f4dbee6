// How the game's launcher ends when it cannot start or is told to stop: a real process, a real
// signal, the store read back from disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using runner_test::readFile;
using runner_test::TempFolder;
using runner_test::writeFile;

/// The environment without the variables that name a display or SDL drivers, with no sound
/// unless `extra` says otherwise.
std::vector<std::string> environmentWith(const TempFolder& temp,
                                         const std::vector<std::string>& extra) {
  std::vector<std::string> environment = {
      "HOME=" + (temp / "home"), "XDG_DATA_HOME=" + (temp / "share"), "SDL_AUDIODRIVER=dummy"};
  for (char** entry = environ; *entry; ++entry) {
    const std::string line = *entry;
    const std::string name = line.substr(0, line.find('='));
    if (name != "HOME" && name != "XDG_DATA_HOME" && name != "DISPLAY" &&
        name != "WAYLAND_DISPLAY" && name.rfind("SDL_", 0) != 0) {
      environment.push_back(line);
    }
  }
  // First, so that they win over the defaults above (getenv takes the first).
  environment.insert(environment.begin(), extra.begin(), extra.end());
  return environment;
}

/// The game's launcher started in `temp` with `arguments`, stderr to temp/stderr.txt.
pid_t start(const TempFolder& temp, std::vector<std::string> arguments,
            std::vector<std::string> environment) {
  arguments.insert(arguments.begin(), FT_GAME_LAUNCHER);
  std::vector<char*> argv, envp;
  for (auto& a : arguments) argv.push_back(a.data());
  for (auto& e : environment) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::string errors = temp / "stderr.txt";
  const pid_t child = fork();
  if (child == 0) {
    FILE* err = std::freopen(errors.c_str(), "w", stderr);
    if (!err || chdir(temp.path().c_str()) != 0) _exit(127);
    // A background job starts with SIGINT ignored; the launcher must see it as a user would.
    std::signal(SIGINT, SIG_DFL);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return child;
}

/// The exit status once `child` ends within `limit`; -1 when it was killed or did not end (then
/// it is killed).
int waitFor(pid_t child, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

/// Waits (at most `limit`) until `path` exists.
bool appears(const std::string& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(LauncherEnd, WithNoDisplayAWindowFailsWithOneLineAndStatusOne) {
  TempFolder temp;
  const pid_t child = start(temp, {"--data-dir", "data"}, environmentWith(temp, {}));
  ASSERT_GT(child, 0);
  EXPECT_EQ(waitFor(child, std::chrono::seconds(30)), 1);
  const auto lines = linesOf(readFile(temp / "stderr.txt"));
  ASSERT_EQ(lines.size(), 1u) << readFile(temp / "stderr.txt");
  EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
}

TEST(LauncherEnd, TermAndIntEndARunningGameWithStatusZeroAndTheStoreSaved) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int signal;
  };
  // Headless, a script of many screenshots keeps the run busy for a long while.
  std::string script;
  for (int i = 0; i < 1000; ++i) script += std::to_string(1 + i) + " screenshot shot.png\n";
  const std::vector<std::string> headless = {"--headless", "--replay", "long.replay", "--data-dir",
                                             "data"};
  const std::vector<std::string> window = {"--data-dir", "data"};
  const Case cases[] = {
      {"headless TERM", headless, {}, SIGTERM},
      {"headless INT", headless, {}, SIGINT},
      {"window TERM", window, {"SDL_VIDEODRIVER=dummy"}, SIGTERM},
      {"window INT", window, {"SDL_VIDEODRIVER=dummy"}, SIGINT},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    writeFile(temp / "long.replay", script);
    const pid_t child = start(temp, c.arguments, environmentWith(temp, c.environment));
    ASSERT_GT(child, 0);
    // The game writes its store as it launches; headless, the first picture means it is running.
    const bool running =
        appears(temp / "data/store.txt", std::chrono::seconds(30)) &&
        (c.arguments[0] != "--headless" || appears(temp / "shot.png", std::chrono::seconds(30)));
    ASSERT_TRUE(running) << c.name << ": " << readFile(temp / "stderr.txt");
    fs::remove(temp / "data/store.txt");
    kill(child, c.signal);
    EXPECT_EQ(waitFor(child, std::chrono::seconds(10)), 0)
        << c.name << ": " << readFile(temp / "stderr.txt");
    const auto store = linesOf(readFile(temp / "data/store.txt"));
    ASSERT_FALSE(store.empty()) << c.name << ": the store was not saved at the end";
    EXPECT_EQ(store.back().rfind("end ", 0), 0u) << c.name << ": " << store.back();
  }
}

TEST(LauncherEnd, WithNoSoundCardTheGamePlaysSilentlyWithOneLineAndNoneFromTheSoundLibrary) {
  TempFolder temp;
  // An empty ALSA configuration has no device at all, as a machine without a sound card.
  writeFile(temp / "alsa.conf", "");
  const pid_t child = start(temp, {"--data-dir", "data"},
                            environmentWith(temp, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=alsa",
                                                   "ALSA_CONFIG_PATH=" + (temp / "alsa.conf")}));
  ASSERT_GT(child, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (readFile(temp / "stderr.txt").find("playing silently") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(child, SIGTERM);
  EXPECT_EQ(waitFor(child, std::chrono::seconds(10)), 0);
  const std::string errors = readFile(temp / "stderr.txt");
  int silent = 0;
  for (const auto& line : linesOf(errors)) {
    EXPECT_EQ(line.find("ALSA lib"), std::string::npos) << line;
    silent += line.rfind("No audio device (", 0) == 0 &&
              line.find("): playing silently") != std::string::npos;
  }
  EXPECT_EQ(silent, 1) << errors;
}

}  // namespace

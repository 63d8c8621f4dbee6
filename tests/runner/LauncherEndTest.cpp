// How the game's launcher ends when it cannot start or is told to stop: a real process, a real
// signal, the store read back from disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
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
    if (name == "ASAN_OPTIONS") {
      // The system GL driver leaks from code without frame pointers; only the slow unwinder
      // reaches the frame its suppression names.
      environment.push_back(line + ":fast_unwind_on_malloc=0");
    } else if (name != "HOME" && name != "XDG_DATA_HOME" && name != "DISPLAY" &&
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

/// A virtual X display of its own, with no window manager, ended with the test.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ends[2];
    if (pipe(ends) != 0) return;
    const std::string fd = std::to_string(ends[1]);
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      // -noreset: a server that resets when its last client leaves (SDL's first probe of the
      // display) writes its number again into the closed pipe and dies.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    // The pipe stays open while the server runs: a server that writes its number again (a
    // busy machine starting other displays at once) must not die writing into a closed pipe.
    numberPipe_ = ends[0];
    char number[16] = {};
    const ssize_t got = read(numberPipe_, number, sizeof number - 1);
    if (got > 0) name_ = ":" + std::string(number, static_cast<std::size_t>(got) - 1);
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (numberPipe_ >= 0) close(numberPipe_);
  }
  const std::string& name() const { return name_; }
  /// Waits (at most `limit`) until the server answers a client: a loaded machine may take a
  /// while between telling its number and taking connections. False when it never did.
  bool answers(std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!name_.empty() && !xdotool("getdisplaygeometry")) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !name_.empty();
  }
  /// Runs xdotool with `arguments` on this display; true when it succeeded.
  bool xdotool(const std::string& arguments) const {
    const std::string command =
        "export DISPLAY=" + name_ + "; xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

 private:
  pid_t pid_ = -1;
  int numberPipe_ = -1;
  std::string name_;
};

/// The launcher's trace read live through a FIFO, so a test waits for what the game did rather
/// than for a guessed time (a loaded machine under the sanitizers draws a few frames a second).
class LiveTrace {
 public:
  explicit LiveTrace(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    // Non-blocking, so the reader is there before the launcher opens the FIFO to write.
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0) reader_ = std::thread([this] { read(); });
  }
  ~LiveTrace() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
  }
  LiveTrace(const LiveTrace&) = delete;
  LiveTrace& operator=(const LiveTrace&) = delete;

  /// How many lines so far end in `event`.
  int count(const std::string& event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& line : lines_) {
      if (line.size() > event.size() &&
          line.compare(line.size() - event.size(), event.size(), event) == 0 &&
          line[line.size() - event.size() - 1] == ' ') {
        ++n;
      }
    }
    return n;
  }
  /// The lines so far.
  std::vector<std::string> lines() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  /// Waits (at most `limit`) until `count(event)` reaches `times`.
  bool waitFor(const std::string& event, int times, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (count(event) < times) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  void read() {
    std::string pending;
    char buffer[4096];
    while (!stop_) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      pending.append(buffer, static_cast<std::size_t>(got));
      const std::lock_guard<std::mutex> lock(mutex_);
      for (std::size_t end = pending.find('\n'); end != std::string::npos;
           end = pending.find('\n')) {
        lines_.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }

  int fd_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::thread reader_;
};

TEST(LauncherEnd, EscapeOnTheTitleShowsThePictureDialogNoPlaysOnAndYesEndsWithTheStoreSaved) {
  const VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  ASSERT_TRUE(display.answers(std::chrono::seconds(60)))
      << "Xvfb " << display.name() << " does not answer";
  TempFolder temp;
  LiveTrace trace(temp / "trace.fifo");
  const pid_t child =
      start(temp, {"--data-dir", "data", "--trace", "trace.fifo"},
            environmentWith(temp, {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"}));
  ASSERT_GT(child, 0);
  const auto limit = std::chrono::seconds(60);
  ASSERT_TRUE(trace.waitFor("scene Mainscreen", 1, limit)) << readFile(temp / "stderr.txt");
  ASSERT_TRUE(display.xdotool("search --sync --name 'Footprint Trails'"));
  const std::string window = "$(xdotool search --name 'Footprint Trails' | head -1)";
  const auto key = [&](const char* name) {
    EXPECT_TRUE(display.xdotool("windowfocus --sync " + window + " key " + name));
  };
  const auto click = [&](int x, int y) {
    EXPECT_TRUE(display.xdotool("mousemove --sync --window " + window + " " + std::to_string(x) +
                                " " + std::to_string(y) + " click 1"));
  };
  // The title hears keys and taps once it has popped up: act again until the game shows it
  // heard, each time waiting long enough that an answer late in coming is not acted twice.
  const auto until = [&](const std::function<void()>& act, const std::string& event, int times) {
    for (int attempt = 0; attempt < 6; ++attempt) {
      act();
      if (trace.waitFor(event, times, std::chrono::seconds(8))) return true;
    }
    return false;
  };
  const std::string dialog = "host showExitDialog ()V called";
  // The dialog's cross stands at view (352, 504), its tick at (672, 504); the title's Play
  // plate at (509, 498) lies under the dialog's panel.
  ASSERT_TRUE(until([&] { key("Escape"); }, dialog, 1));
  click(509, 498);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  click(352, 504);
  ASSERT_TRUE(until([&] { click(509, 498); }, "scene LevelScreen", 1));
  ASSERT_TRUE(until([&] { key("Escape"); }, "scene Mainscreen", 2));
  ASSERT_TRUE(until([&] { key("Escape"); }, dialog, 2));
  fs::remove(temp / "data/store.txt");
  click(672, 504);
  EXPECT_EQ(waitFor(child, limit), 0) << readFile(temp / "stderr.txt");
  ASSERT_TRUE(trace.waitFor("music stop", 1, std::chrono::seconds(5)));

  std::vector<std::string> steps;
  for (const auto& line : trace.lines()) {
    const std::string event = line.substr(line.find(' ') + 1);
    if (event.rfind("scene ", 0) == 0 || event.rfind("host ", 0) == 0 || event == "music stop") {
      steps.push_back(event);
    }
  }
  const std::vector<std::string> expected = {
      "scene Mainscreen",
      "host showExitDialog ()V called",  // Play under the dialog: nothing
      "scene LevelScreen",
      "scene Mainscreen",  // the cross: the game plays on
      "host showExitDialog ()V called",
      "music stop"};  // the tick
  EXPECT_EQ(steps, expected);
  const auto store = linesOf(readFile(temp / "data/store.txt"));
  ASSERT_FALSE(store.empty()) << "the store was not saved at the end";
  EXPECT_EQ(store.back().rfind("end ", 0), 0u) << store.back();
  EXPECT_EQ(readFile(temp / "stderr.txt").find("Exit dialog could not be shown"),
            std::string::npos);
}

}  // namespace

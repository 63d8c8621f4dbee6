#include "DesktopHost.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "LauncherOptions.h"
#include "engine/HostDialogs.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Stage.h"

extern char** environ;

namespace desktop {

namespace {

constexpr const char* kTitle = "Footprint Trails";
constexpr const char* kSharedFile = "Image_Save.png";
constexpr int kMaxNameTries = 1000;

void tell(bool headless, Uint32 kind, const std::string& message) {
  if (headless) return;
  if (SDL_ShowSimpleMessageBox(kind, kTitle, message.c_str(), nullptr) != 0) {
    engine::log("Message box could not be shown: %s", SDL_GetError());
  }
}

/// Everything `program argument` writes to its standard output (the first 4 KiB), run without
/// a shell; nothing when it cannot run or fails.
std::optional<std::string> runForOutput(const char* program, const char* argument) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  pid_t child = 0;
  int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    return std::nullopt;
  }
  constexpr std::size_t kMaxOutput = 4096;
  std::string output;
  char buffer[512];
  for (;;) {
    ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (output.size() < kMaxOutput) output.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output.substr(0, kMaxOutput);
}

bool isPlainAbsolutePath(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

std::string newName(const std::tm& localTime, int attempt) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
  std::string name = std::string("footprint-trails-") + stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name;
}

bool copyBytes(int from, int to) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

}  // namespace

void sendSharedPicture(bool headless) {
  std::string source = engine::Stage::instance().files().writablePath() + kSharedFile;
  std::string folder = picturesDirectory();
  std::string error = folder.empty() ? "there is no home folder" : "";
  std::time_t now = std::time(nullptr);
  std::tm localTime{};
  localtime_r(&now, &localTime);
  std::optional<std::string> copy;
  if (!folder.empty()) copy = copyUnderNewName(source, folder, localTime, error);
  if (!copy) {
    engine::log("Share failed: %s", error.c_str());
    tell(headless, SDL_MESSAGEBOX_ERROR, "The picture could not be saved: " + error);
    return;
  }
  engine::log("Shared picture saved as %s", copy->c_str());
  tell(headless, SDL_MESSAGEBOX_INFORMATION, "Your picture is saved as\n" + *copy);
}

namespace {

// The engine's picture dialog, never a message box: one with words helps no child, and where a
// box can be shown it stops the game's loop (signals included) until it is answered.
// 64 bits from the system's entropy.
std::uint64_t entropySeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

void exitDialog(const GameHostSettings& settings) {
  if (settings.quitOnExitDialog || settings.headless) {
    if (settings.quitOnExitDialog && settings.quit) settings.quit();
    return;
  }
  engine::showExitDialog([quit = settings.quit](bool yes) {
    if (yes && quit) quit();
  });
}

}  // namespace

void DesktopHost::addVoid(const std::string& classPath, const std::string& method,
                          const std::string& signature, std::function<void()> function) {
  voids_[{classPath, method, signature}] = std::move(function);
}

void DesktopHost::addBoolean(const std::string& classPath, const std::string& method,
                             const std::string& signature, std::function<bool()> function) {
  booleans_[{classPath, method, signature}] = std::move(function);
}

bool DesktopHost::callStaticVoid(const std::string& classPath, const std::string& method,
                                 const std::string& signature) {
  auto found = voids_.find({classPath, method, signature});
  if (found == voids_.end()) return false;
  found->second();
  return true;
}

std::optional<bool> DesktopHost::callStaticBoolean(const std::string& classPath,
                                                   const std::string& method,
                                                   const std::string& signature) {
  auto found = booleans_.find({classPath, method, signature});
  if (found == booleans_.end()) return std::nullopt;
  return found->second();
}

void DesktopHost::addText(const std::string& classPath, const std::string& method,
                          const std::string& signature,
                          std::function<void(const std::string&)> function) {
  texts_[{classPath, method, signature}] = std::move(function);
}

void DesktopHost::addString(const std::string& classPath, const std::string& method,
                            const std::string& signature, std::function<std::string()> function) {
  strings_[{classPath, method, signature}] = std::move(function);
}

bool DesktopHost::callStaticWithText(const std::string& classPath, const std::string& method,
                                     const std::string& signature, const std::string& text) {
  auto found = texts_.find({classPath, method, signature});
  if (found == texts_.end()) return false;
  found->second(text);
  return true;
}

std::optional<std::string> DesktopHost::callStaticString(const std::string& classPath,
                                                         const std::string& method,
                                                         const std::string& signature) {
  auto found = strings_.find({classPath, method, signature});
  if (found == strings_.end()) return std::nullopt;
  return found->second();
}

void addGameHostCalls(DesktopHost& host, const std::string& classPath, GameHostSettings settings) {
  host.addVoid(classPath, "showExitDialog", "()V", [settings] { exitDialog(settings); });
  // Nothing leaves the game before a grown-up has passed the gate; the game's own gates ask
  // the same sums.
  auto sums = std::make_shared<engine::GateSums>(settings.gateSeed.value_or(entropySeed()));
  engine::Stage::instance().setGateSums(sums);
  host.addVoid(classPath, "ShowShareDailog", "()V", [headless = settings.headless, sums] {
    engine::showShareGate(sums, [headless] { sendSharedPicture(headless); });
  });
}

std::string picturesDirectory() {
  std::string home = homeDirectory();
  if (std::optional<std::string> answer = runForOutput("xdg-user-dir", "PICTURES")) {
    while (!answer->empty() && (answer->back() == '\n' || answer->back() == '/')) {
      answer->pop_back();
    }
    if (isPlainAbsolutePath(*answer) && *answer != home) return *answer;
  }
  return home.empty() ? std::string() : home + "/Pictures";
}

namespace {

// Fills a new file in `folder` through `fill` under a name of this process's own, then links it
// to a free name from `localTime` ending in `extension`: a viewer never sees part of it, and a
// failed write leaves nothing.
std::optional<std::string> placeUnderNewName(const std::string& folder, const std::tm& localTime,
                                             const std::string& extension,
                                             const std::function<bool(int)>& fill,
                                             std::string& error) {
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  const std::string temporary = folder + "/.footprint-trails-" + std::to_string(getpid()) + "-" +
                                std::to_string(std::random_device{}()) + ".part";
  const int to =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  const bool filled = to >= 0 && fill(to) && fsync(to) == 0;
  const int failure = errno;
  const bool closed = to >= 0 && close(to) == 0;
  std::optional<std::string> placed;
  if (!filled || !closed) {
    error = "cannot write " + temporary + ": " + std::strerror(filled ? errno : failure);
  }
  for (int attempt = 1; filled && closed && !placed && attempt <= kMaxNameTries; ++attempt) {
    std::string target = folder + "/" + newName(localTime, attempt) + extension;
    if (link(temporary.c_str(), target.c_str()) == 0) {
      placed = std::move(target);
    } else if (errno != EEXIST) {
      error = "cannot create " + target + ": " + std::strerror(errno);
      break;
    }
  }
  if (to >= 0) unlink(temporary.c_str());
  if (!placed && error.empty()) error = "every name for the file in " + folder + " is taken";
  return placed;
}

bool writeAll(int to, const std::string& contents) {
  for (std::size_t done = 0; done < contents.size();) {
    ssize_t put = write(to, contents.data() + done, contents.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

std::optional<std::string> copyUnderNewName(const std::string& source, const std::string& folder,
                                            const std::tm& localTime, std::string& error) {
  const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) {
    error = "cannot read " + source + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::optional<std::string> copy = placeUnderNewName(
      folder, localTime, ".png", [from](int to) { return copyBytes(from, to); }, error);
  close(from);
  return copy;
}

std::optional<std::string> writeUnderNewName(const std::string& contents, const std::string& folder,
                                             const std::tm& localTime, const std::string& extension,
                                             std::string& error) {
  return placeUnderNewName(
      folder, localTime, extension, [&contents](int to) { return writeAll(to, contents); }, error);
}

}  // namespace desktop

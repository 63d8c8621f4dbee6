#include "RoadHostCalls.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "engine/Log.h"

extern char** environ;

namespace desktop {

namespace {

constexpr const char* kTextSignature = "(Ljava/lang/String;)V";
constexpr const char* kRoadsFileExtension = ".footprints";

// Writes `input` to `to`, a pipe; false when the reader went away. SIGPIPE is held back for the
// write so a clipboard tool that dies early cannot end the game.
bool writeToPipe(int to, const std::string& input) {
  sigset_t pipeSignal;
  sigset_t before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  bool written = true;
  for (std::size_t done = 0; done < input.size();) {
    ssize_t put = write(to, input.data() + done, input.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      written = false;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  if (!written) {
    const timespec now{0, 0};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return written;
}

// Runs `argv` without a shell, `input` on its standard input and its output let go (a clipboard
// tool that stays to serve the text must not hold the game's output open); true when it ran and
// succeeded.
bool runWithInput(char* const argv[], const std::string& input) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  if (spawned != 0) {
    close(pipeEnds[1]);
    return false;
  }
  const bool written = writeToPipe(pipeEnds[1], input);
  close(pipeEnds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The clipboard tool that copied `text`, or empty when none is installed for this display.
std::string copyToClipboard(const std::string& text) {
  char wlCopy[] = "wl-copy";
  char xclip[] = "xclip";
  char selection[] = "-selection";
  char clipboard[] = "clipboard";
  char* wayland[] = {wlCopy, nullptr};
  char* x11[] = {xclip, selection, clipboard, nullptr};
  if (std::getenv("WAYLAND_DISPLAY") && runWithInput(wayland, text)) return wlCopy;
  if (std::getenv("DISPLAY") && runWithInput(x11, text)) return xclip;
  return {};
}

}  // namespace

void shareRoadLink(const std::string& link, bool headless) {
  std::printf("Road link: %s\n", link.c_str());
  std::fflush(stdout);
  engine::log("Road link: %s", link.c_str());
  if (headless) return;
  const std::string tool = copyToClipboard(link);
  if (tool.empty()) {
    engine::log("Road link not copied: no wl-copy or xclip reaches a clipboard here");
  } else {
    engine::log("Road link copied with %s", tool.c_str());
  }
}

std::string saveRoadsFile(const std::string& fileText) {
  const std::string folder = picturesDirectory();
  std::string error = folder.empty() ? "there is no home folder" : "";
  std::time_t now = std::time(nullptr);
  std::tm localTime{};
  localtime_r(&now, &localTime);
  std::optional<std::string> saved;
  if (!folder.empty()) {
    saved = writeUnderNewName(fileText, folder, localTime, kRoadsFileExtension, error);
  }
  if (!saved) {
    engine::log("Roads file not saved: %s", error.c_str());
    return {};
  }
  engine::log("Roads saved as %s", saved->c_str());
  return *saved;
}

void addRoadHostCalls(DesktopHost& host, const std::string& classPath, RoadHostSettings settings) {
  host.addText(
      classPath, "shareRoadLink", kTextSignature,
      [headless = settings.headless](const std::string& link) { shareRoadLink(link, headless); });
  host.addText(classPath, "saveRoadsFile", kTextSignature,
               [](const std::string& fileText) { saveRoadsFile(fileText); });
  // A window of SDL's has no file picker: the file is given to the launcher instead.
  host.addVoid(classPath, "chooseRoadsFile", "()V",
               [] { engine::log("Roads files are opened with: footprint-trails --import FILE"); });
  host.addString(classPath, "appAddress", "()Ljava/lang/String;",
                 [address = std::move(settings.pageAddress)] { return address; });
}

}  // namespace desktop

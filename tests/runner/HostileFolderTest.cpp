// The game's launcher as a black box on hostile data folders, under file-size limits and many at
// once on one folder: it reaches the title with one log line about the store, never replaces a
// good file with a cut one, leaves no temporary file behind, and fails a run (status 1) whose
// output cannot be written whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/capability.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GateDump.h"
#include "TempFolder.h"
#include "engine/Files.h"
#include "engine/KeyValueStore.h"
#include "engine/posix/PosixStorage.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using runner_test::readFile;
using runner_test::TempFolder;
using runner_test::writeFile;

constexpr const char* kTitleScript = "1 dump title.json\n";

struct Limits {
  /// The largest file the launcher may write (RLIMIT_FSIZE), SIGXFSZ at its default.
  rlim_t fileSize = RLIM_INFINITY;
  /// Without root's power to write where permissions say no.
  bool asPlainUser = false;
};

struct Outcome {
  int status = -1;
  int signal = 0;
  long maxResidentKiB = 0;
  std::string errors;
};

// Root may write anywhere; dropping the capability from the bounding set keeps it from the
// launcher after exec. Unprivileged, there is nothing to drop.
void dropWriteAnywhere() {
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
  }
}

struct Child {
  pid_t pid = -1;
  int errors = -1;  // the read end of its standard error (a pipe: a size limit spares it)
};

Child start(const TempFolder& temp, const std::string& program, std::vector<std::string> args,
            const Limits& limits) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int ends[2];
  if (pipe(ends) != 0) return {};
  const pid_t pid = fork();
  if (pid != 0) {
    close(ends[1]);
    return {pid, ends[0]};
  }
  const int out = open("/dev/null", O_WRONLY);
  if (out < 0 || dup2(ends[1], 2) < 0 || dup2(out, 1) < 0 || chdir(temp.path().c_str()) != 0) {
    _exit(127);
  }
  std::signal(SIGXFSZ, SIG_DFL);
  const rlimit size{limits.fileSize, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &size);
  if (limits.asPlainUser) dropWriteAnywhere();
  setenv("HOME", (temp / "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (temp / "share").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  execve(argv[0], argv.data(), environ);
  _exit(127);
}

Outcome finish(const Child& child) {
  Outcome outcome;
  char buffer[4096];
  for (ssize_t got; (got = read(child.errors, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    outcome.errors.append(buffer, static_cast<std::size_t>(got));
  }
  close(child.errors);
  int status = 0;
  rusage usage{};
  if (child.pid > 0 && wait4(child.pid, &status, 0, &usage) == child.pid) {
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.maxResidentKiB = usage.ru_maxrss;
  }
  return outcome;
}

/// Runs `program` headless in `temp` with `args` and the data folder `temp/data`.
Outcome launch(const TempFolder& temp, std::vector<std::string> args, const Limits& limits = {},
               const std::string& program = FT_GAME_LAUNCHER) {
  args.insert(args.begin(), {"--headless", "--data-dir", temp / "data"});
  return finish(start(temp, program, std::move(args), limits));
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

/// How many lines of `text` contain `part`.
int linesWith(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

/// The game's value under `key` in the store at `path`, read as the game reads it.
float storedValue(const std::string& path, const std::string& key) {
  static const auto storage = engine::posix::createStorage();
  engine::KeyValueStore store;
  store.open(*storage, path, "footprint-trails");
  return store.getFloat(key, -1);
}

/// A good store the game wrote, with a key of an earlier session besides.
std::string goodStore() {
  TempFolder first;
  EXPECT_EQ(launch(first, {}).status, 0);
  const auto storage = engine::posix::createStorage();
  engine::KeyValueStore store;
  store.open(*storage, first / "data/store.txt", "footprint-trails");
  store.setFloat("Earlier", 7);
  EXPECT_TRUE(store.flush());
  return readFile(first / "data/store.txt");
}

TEST(HostileFolder, EachLaunchesToTheTitleWithOneLineAboutTheStore) {
  const std::string goodBytes = goodStore();
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> arrange;
    const char* logged;  // what the one line about reading the store says
    bool keepsGoodStore;
    Limits limits;
  };
  const Case cases[] = {
      {"a folder",
       [](const TempFolder& t) { fs::create_directories(t / "data/store.txt"); },
       "cannot be read (not a regular file)",
       false,
       {}},
      {"a pipe",
       [](const TempFolder& t) { ASSERT_EQ(mkfifo((t / "data/store.txt").c_str(), 0600), 0); },
       "cannot be read (not a regular file)",
       false,
       {}},
      {"a link to /dev/zero",
       [](const TempFolder& t) { fs::create_symlink("/dev/zero", t / "data/store.txt"); },
       "cannot be read (a link, not a file)",
       false,
       {}},
      {"a sparse 2 GiB file",
       [](const TempFolder& t) {
         writeFile(t / "data/store.txt", "");
         fs::resize_file(t / "data/store.txt", std::uintmax_t{2} << 30);
       },
       "cannot be read (larger than",
       false,
       {}},
      {"a million entries",
       [](const TempFolder& t) {
         std::string text = "footprint-trails store 1\n";
         for (int i = 0; i < 1000000; ++i) text += "k" + std::to_string(i) + " 1\n";
         writeFile(t / "data/store.txt", text + "end 1000000 00000000\n");
       },
       "cannot be read (larger than",
       false,
       {}},
      {"a link in place of the temporary file",
       [&](const TempFolder& t) {
         writeFile(t / "data/store.txt", goodBytes);
         writeFile(t / "victim", "not to be touched");
         fs::create_symlink(t / "victim", t / "data/store.txt.tmp");
       },
       nullptr,
       true,
       {}},
      {"a read-only folder",
       [&](const TempFolder& t) {
         writeFile(t / "data/store.txt", goodBytes);
         fs::permissions(t / "data", fs::perms::owner_read | fs::perms::owner_exec);
       },
       "could not be written",
       true,
       {RLIM_INFINITY, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    fs::create_directories(temp / "data");
    c.arrange(temp);
    writeFile(temp / "title.replay", kTitleScript);
    const Outcome run = launch(temp, {"--replay", "title.replay"}, c.limits);
    fs::permissions(temp / "data", fs::perms::owner_all);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(readFile(temp / "title.json").find("\"Mainscreen\""), std::string::npos);
    // A bound on the work: nothing near the 2 GiB or the million entries was read.
    EXPECT_LT(run.maxResidentKiB, 200 * 1024);
    if (c.logged) {
      EXPECT_EQ(linesWith(run.errors, c.logged), 1) << run.errors;
    } else {
      EXPECT_EQ(linesWith(run.errors, "store"), 0) << run.errors;
    }
    if (c.logged && std::string(c.logged).rfind("cannot be read", 0) == 0) {
      // What stood there is set aside, whole, and a store is written in its place.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp / "data/store.txt")));
      EXPECT_TRUE(fs::exists(fs::symlink_status(temp / "data/store.txt.set-aside")));
    }
    if (c.keepsGoodStore) {
      EXPECT_EQ(readFile(temp / "data/store.txt"), goodBytes);
      EXPECT_EQ(storedValue(temp / "data/store.txt", "Earlier"), 7.0f);
    }
    if (fs::exists(temp / "victim")) {
      EXPECT_EQ(readFile(temp / "victim"), "not to be touched");
    }
  }
}

TEST(HostileFolder, AFileSizeLimitFailsOnlyTheOutputAndKeepsEveryEarlierFile) {
  const std::string goodStoreBytes = goodStore();
  struct Case {
    const char* name;
    const char* script;  // null: no replay, the launch alone
    std::vector<std::string> extra;
    rlim_t limit;
    const char* output;  // the earlier file the run must leave as it was
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"at launch", nullptr, {}, 0, "data/store.txt", 0, "could not be written: File too large"},
      {"at a screenshot",
       "1 screenshot out.png\n",
       {},
       4096,
       "out.png",
       1,
       "cannot write the screenshot out.png: File too large"},
      {"at a dump",
       "1 dump out.json\n",
       {},
       256,
       "out.json",
       1,
       "cannot write the dump out.json: File too large"},
      {"at the trace",
       "1 quit\n",
       {"--trace", "trace.txt"},
       128,
       "trace.txt",
       1,
       "--trace: cannot write trace.txt: File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    writeFile(temp / "data/store.txt", goodStoreBytes);
    const std::string earlier =
        c.output == std::string("data/store.txt") ? goodStoreBytes : "an earlier file";
    writeFile(temp / c.output, earlier);
    std::vector<std::string> args = c.extra;
    if (c.script) {
      writeFile(temp / "run.replay", c.script);
      args.insert(args.end(), {"--replay", "run.replay"});
    }
    const Outcome run = launch(temp, args, {c.limit, false});
    EXPECT_EQ(run.signal, 0) << "killed by a signal";
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(readFile(temp / c.output), earlier);
    EXPECT_EQ(namesIn(temp / "data"), (std::set<std::string>{"store.txt"}));
    for (const auto& name : namesIn(temp.path())) {
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
  }
}

TEST(HostileFolder, ATraceOnAFullDeviceFailsTheRun) {
  TempFolder temp;
  const Outcome run = launch(temp, {"--trace", "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("--trace: cannot write /dev/full: No space left on device"),
            std::string::npos)
      << run.errors;
}

TEST(HostileFolder, ShareUnderAFileSizeLimitKeepsTheEarlierPicture) {
  TempFolder temp;
  const std::string picture = temp / "share/engine-example/Image_Save.png";
  writeFile(picture, "an earlier picture");
  // The example's share button, as in the meadow script.
  writeFile(temp / "share.replay", "1.2 down 950 74\n1.25 up 950 74\n");
  const Outcome run =
      launch(temp, {"--data-dir", temp / "share/engine-example", "--replay", "share.replay"},
             {1024, false}, FT_EXAMPLE_LAUNCHER);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("cannot write " + picture + ": File too large"), std::string::npos)
      << run.errors;
  EXPECT_EQ(readFile(picture), "an earlier picture");
  EXPECT_EQ(namesIn(temp / "share/engine-example"),
            (std::set<std::string>{"Image_Save.png", "store.txt"}));
}

TEST(HostileFolder, TwentyLaunchersAtOnceLeaveAWholeStoreAfterEveryTrial) {
  const std::string goodBytes = goodStore();
  constexpr int kLaunchers = 20;
  for (int trial = 0; trial < 3; ++trial) {
    SCOPED_TRACE(trial);
    TempFolder temp;
    writeFile(temp / "data/store.txt", goodBytes);
    std::vector<Child> children;
    for (int i = 0; i < kLaunchers; ++i) {
      children.push_back(
          start(temp, FT_GAME_LAUNCHER, {"--headless", "--data-dir", temp / "data"}, {}));
    }
    for (const Child& child : children) {
      const Outcome run = finish(child);
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(linesWith(run.errors, "store"), 0) << run.errors;
    }
    EXPECT_EQ(readFile(temp / "data/store.txt"), goodBytes);
    EXPECT_EQ(namesIn(temp / "data"), (std::set<std::string>{"store.txt"}));
  }
}

TEST(HostileFolder, TwentySharesAtOnceEachSaveAWholeCopy) {
  constexpr int kLaunchers = 20;
  TempFolder temp;
  // Every launcher passes the same gate (the same --seed draws the same sum): one run reads it.
  const std::string share = "1.2 down 950 74\n1.25 up 950 74\n";
  writeFile(temp / "look.replay", share + "1.4 dump gate.json\n");
  ASSERT_EQ(finish(start(temp, FT_EXAMPLE_LAUNCHER,
                         {"--headless", "--seed", "3", "--data-dir", temp / "look", "--replay",
                          "look.replay"},
                         {}))
                .status,
            0);
  const auto dump = runner_test::parseJson(readFile(temp / "gate.json"));
  ASSERT_TRUE(dump);
  const auto gate = runner_test::gateIn(*dump);
  ASSERT_TRUE(gate);
  writeFile(temp / "share.replay", share + runner_test::typeLines(1.5, *gate, gate->total()));
  std::vector<Child> children;
  for (int i = 0; i < kLaunchers; ++i) {
    children.push_back(start(
        temp, FT_EXAMPLE_LAUNCHER,
        {"--headless", "--seed", "3", "--data-dir", temp / "data", "--replay", "share.replay"},
        {}));
  }
  for (const Child& child : children) {
    const Outcome run = finish(child);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(linesWith(run.errors, "Share failed"), 0) << run.errors;
  }
  const std::string picture = readFile(temp / "data/Image_Save.png");
  ASSERT_GT(picture.size(), 1000u);
  const std::set<std::string> copies = namesIn(temp.path() / "home/Pictures");
  EXPECT_EQ(copies.size(), static_cast<std::size_t>(kLaunchers));
  for (const auto& name : copies) EXPECT_EQ(readFile(temp / ("home/Pictures/" + name)), picture);
  EXPECT_EQ(namesIn(temp / "data"), (std::set<std::string>{"Image_Save.png", "store.txt"}));
}

}  // namespace

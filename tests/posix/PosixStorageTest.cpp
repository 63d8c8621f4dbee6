// The desktop's storage on a real temporary folder: whole replacements that leave nothing
// behind, reads that tell a first run from a file that cannot be read, and no wait on a pipe.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/posix/PosixStorage.h"

namespace {

namespace fs = std::filesystem;
using engine::StoredFile;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

class PosixStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "posix-storage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::string path(const std::string& name) const { return (root_ / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  /// The names in the folder.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  bool replace(const std::string& name, const std::string& text, std::string& error) {
    return storage_->replaceFile(path(name), bytesOf(text), error);
  }

  fs::path root_;
  std::unique_ptr<engine::Storage> storage_ = engine::posix::createStorage();
};

TEST_F(PosixStorage, AReplacedFileIsANewFileSwappedInWithNothingLeftBeside) {
  write("store.txt", "old");
  // A second name for the old file: a write in place would change what it shows too.
  fs::create_hard_link(root_ / "store.txt", root_ / "old-name.txt");
  std::string error;
  ASSERT_TRUE(replace("store.txt", "new and longer", error)) << error;
  EXPECT_EQ(read("store.txt"), "new and longer");
  EXPECT_EQ(read("old-name.txt"), "old");
  ASSERT_TRUE(replace("store.txt", "", error)) << error;
  EXPECT_EQ(read("store.txt"), "");
  EXPECT_EQ(listing(), (std::set<std::string>{"old-name.txt", "store.txt"}));
  storage_->makeDurable();
  EXPECT_EQ(read("store.txt"), "");
}

TEST_F(PosixStorage, AFailedReplaceKeepsTheOldFileAndLeavesNoTemporaryFile) {
  write("kept.png", "earlier picture");
  const struct {
    const char* name;
    void (*arrange)(const fs::path& root);
    const char* target;
    std::set<std::string> left;
  } cases[] = {
      {"a pipe in place of the file",
       [](const fs::path& root) { ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0); },
       "pipe",
       {"kept.png", "pipe"}},
      {"a folder in place of the file",
       [](const fs::path& root) { fs::create_directory(root / "dir"); },
       "dir",
       {"kept.png", "dir"}},
      {"a missing folder", [](const fs::path&) {}, "gone/kept.png", {"kept.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(root_);
    std::string error;
    EXPECT_FALSE(replace(c.target, "new", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read("kept.png"), "earlier picture");
    EXPECT_EQ(listing(), c.left);
    std::error_code ignored;
    fs::remove(root_ / "pipe", ignored);
    fs::remove(root_ / "dir", ignored);
  }
}

TEST_F(PosixStorage, AFileSizeLimitFailsTheReplaceLikeAFullDisk) {
  write("kept.png", "earlier picture");
  // The signal the kernel would send is ignored, as the game must survive it.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit saved = limit;
  limit.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string error;
  const bool ok = replace("kept.png", "longer than four bytes", error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, "File too large");
  EXPECT_EQ(read("kept.png"), "earlier picture");
  EXPECT_EQ(listing(), (std::set<std::string>{"kept.png"}));
}

TEST_F(PosixStorage, ALinkWhereATemporaryFileCouldBeIsNeverWrittenThrough) {
  write("victim", "not to be touched");
  write("store.txt", "old");
  // The names an earlier writer used, and a link planted under each.
  for (const char* name : {"store.txt.tmp", "store.txt.part"}) {
    fs::create_symlink(root_ / "victim", root_ / name);
  }
  std::string error;
  ASSERT_TRUE(replace("store.txt", "new", error)) << error;
  EXPECT_EQ(read("store.txt"), "new");
  EXPECT_EQ(read("victim"), "not to be touched");
  EXPECT_EQ(listing(),
            (std::set<std::string>{"store.txt", "store.txt.part", "store.txt.tmp", "victim"}));
  // A link in place of the file itself is replaced, not written through.
  fs::create_symlink(root_ / "victim", root_ / "linked.txt");
  ASSERT_TRUE(replace("linked.txt", "own", error)) << error;
  EXPECT_FALSE(fs::is_symlink(root_ / "linked.txt"));
  EXPECT_EQ(read("linked.txt"), "own");
  EXPECT_EQ(read("victim"), "not to be touched");
}

TEST_F(PosixStorage, WritersOfOneFileAtOnceNeverTearIt) {
  constexpr int kWriters = 20;
  std::vector<std::thread> writers;
  std::atomic<int> failures{0};
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      const std::string text(64 * 1024, static_cast<char>('a' + w));
      for (int round = 0; round < 5; ++round) {
        std::string error;
        if (!replace("store.txt", text, error)) ++failures;
      }
    });
  }
  std::set<std::string> seen;
  for (int look = 0; look < 200; ++look) {
    const std::string now = read("store.txt");
    if (now.empty()) continue;  // not written yet
    EXPECT_EQ(now.size(), 64u * 1024);
    EXPECT_EQ(now.find_first_not_of(now[0]), std::string::npos) << "a torn file";
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures, 0);
  const std::string last = read("store.txt");
  EXPECT_EQ(last.size(), 64u * 1024);
  EXPECT_EQ(last.find_first_not_of(last[0]), std::string::npos);
  EXPECT_EQ(listing(), (std::set<std::string>{"store.txt"}));
}

TEST_F(PosixStorage, ReadingAWritableFileTellsAFirstRunFromAnUnreadableFile) {
  write("store.txt", "entries");
  write("plain", "a file, not a folder");
  write("full", std::string(100, 'x'));
  write("over", std::string(101, 'x'));
  fs::create_directory(root_ / "folder");
  fs::create_symlink(root_ / "store.txt", root_ / "link");
  fs::create_symlink("/dev/zero", root_ / "zeros");
  // Sparse: two gigabytes that cost nothing unless read.
  { std::ofstream(root_ / "huge") << ""; }
  fs::resize_file(root_ / "huge", std::uintmax_t{2} << 30);
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  const struct {
    const char* name;
    StoredFile::Status status;
    const char* bytes;
  } cases[] = {
      {"store.txt", StoredFile::Status::Read, "entries"},
      {"missing.txt", StoredFile::Status::Missing, ""},
      {"no-folder/store.txt", StoredFile::Status::Missing, ""},
      {"plain/store.txt", StoredFile::Status::Missing, ""},
      {"folder", StoredFile::Status::Unreadable, ""},
      {"pipe", StoredFile::Status::Unreadable, ""},  // no writer: a blocking open would hang
      {"full", StoredFile::Status::Read,
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"over", StoredFile::Status::Unreadable, ""},
      {"huge", StoredFile::Status::Unreadable, ""},
      {"link", StoredFile::Status::Unreadable, ""},
      {"zeros", StoredFile::Status::Unreadable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredFile file = storage_->readFile(path(c.name), 100);
    EXPECT_EQ(file.status, c.status);
    EXPECT_EQ(file.bytes, bytesOf(c.bytes));
    EXPECT_EQ(file.error.empty(), c.status != StoredFile::Status::Unreadable) << file.error;
  }
}

TEST_F(PosixStorage, AssetsAreRegularFilesReadWholeWithinALimit) {
  write("foot.png", "12345");
  fs::create_symlink(root_ / "foot.png", root_ / "linked.png");
  fs::create_directory(root_ / "folder.png");
  ASSERT_EQ(mkfifo(path("pipe.png").c_str(), 0600), 0);
  EXPECT_TRUE(storage_->assetExists(path("foot.png")));
  EXPECT_TRUE(storage_->assetExists(path("linked.png")));
  for (const char* name : {"folder.png", "pipe.png", "missing.png"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(storage_->assetExists(path(name)));
    EXPECT_FALSE(storage_->readAsset(path(name), 100));
  }
  EXPECT_EQ(storage_->readAsset(path("linked.png"), 5), bytesOf("12345"));
  EXPECT_FALSE(storage_->readAsset(path("foot.png"), 4));
}

TEST_F(PosixStorage, FoldersAreMadeWithTheirParentsOrTheReasonIsGiven) {
  std::string error;
  EXPECT_TRUE(storage_->makeFolder(path("deep/er/"), error)) << error;
  EXPECT_TRUE(fs::is_directory(root_ / "deep" / "er"));
  EXPECT_TRUE(storage_->makeFolder(path("deep/er"), error)) << "already there";
  write("plain", "a file, not a folder");
  EXPECT_FALSE(storage_->makeFolder(path("plain/data"), error));
  EXPECT_FALSE(error.empty());
}

// What stands at a path before it is removed, and what is left after.
TEST_F(PosixStorage, ARemovedFileIsGoneAndWhatIsNotAFileStays) {
  write("target", "kept");
  const struct {
    const char* what;
    void (*make)(const fs::path& at);
    bool removed;
  } cases[] = {
      {"a file", [](const fs::path& at) { std::ofstream(at) << "bytes"; }, true},
      {"nothing", [](const fs::path&) {}, true},
      {"a link", [](const fs::path& at) { fs::create_symlink(at.parent_path() / "target", at); },
       true},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }, false},
  };
  for (const auto& c : cases) {
    const fs::path at = root_ / "place";
    c.make(at);
    std::string error;
    EXPECT_EQ(storage_->removeFile(at.string(), error), c.removed) << c.what << ": " << error;
    EXPECT_EQ(fs::exists(fs::symlink_status(at)), !c.removed) << c.what;
    EXPECT_EQ(error.empty(), c.removed) << c.what;
    EXPECT_EQ(read("target"), "kept") << c.what << ": only the path itself is removed";
    fs::remove_all(at);
  }
}

// Each file set aside goes to the first free name beside it, which it reports; an earlier one is
// kept.
TEST_F(PosixStorage, AFileSetAsideIsMovedToTheFirstFreeNameBesideItWhichItReports) {
  const char* expected[] = {"store.txt.set-aside", "store.txt.set-aside-2",
                            "store.txt.set-aside-3"};
  for (int n = 0; n < 3; ++n) {
    write("store.txt", "damaged " + std::to_string(n));
    std::string error;
    const auto aside = storage_->setAside(path("store.txt"), error);
    ASSERT_TRUE(aside) << error;
    EXPECT_EQ(*aside, path(expected[n]));
    EXPECT_EQ(read(expected[n]), "damaged " + std::to_string(n));
  }
  EXPECT_FALSE(fs::exists(path("store.txt")));
  std::string error;
  EXPECT_FALSE(storage_->setAside(path("store.txt"), error)) << "nothing stands there";
  EXPECT_FALSE(error.empty());
}

}  // namespace

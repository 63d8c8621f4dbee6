// A writable folder that cannot be written or is full, at start-up and at Share, and a damaged
// store file: the game still reaches the title, Share logs the failure without offering
// anything to the host, and the picture saved earlier stays as it was.
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <set>

#include "FaultFixture.h"
#include "PlayBoard.h"
#include "SettingsPanel.h"
#include "TitleScreen.h"
#include "engine/Files.h"
#include "engine/KeyValueStore.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShareCalled = "host ShowShareDailog ()V called";
constexpr const char* kPicture = "Image_Save.png";

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StorageFaultTest : public FaultTest {
 protected:
  void TearDown() override {
    limitFileSize(RLIM_INFINITY);
    FaultTest::TearDown();
  }

  /// Files written by this process may grow to `bytes` at most; beyond, writes fail as on a
  /// full disk (the signal the kernel would send is ignored, as the game must survive it).
  static void limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    setrlimit(RLIMIT_FSIZE, &limit);
  }

  /// On the board of level 1, unfolds the panel (once) and taps Share.
  void share() {
    auto* board = screen<PlayBoard>();
    if (!board) board = openBoard(1);
    ASSERT_NE(board, nullptr);
    SettingsPanel& panel = *board->settingsPanel;
    if (!panel.unfolded) {
      tap(*panel.settingsButton);
      wait(1.0);
    }
    tap(*panel.shareButton);
    wait(0.5);
    ASSERT_NE(screen<PlayBoard>(), nullptr) << "the board is gone after Share";
  }

  void expectTitleReached() {
    ASSERT_NE(screen<TitleScreen>(), nullptr) << logLines();
    wait(1.0);
    EXPECT_NE(screen<TitleScreen>(), nullptr);
  }
};

struct BlockedFolder {
  const char* name;
  /// The writable folder for a case root.
  fs::path (*make)(const fs::path& root);
};
void PrintTo(const BlockedFolder& c, std::ostream* os) {
  *os << c.name;
}

class UnwritableFolderTest : public StorageFaultTest,
                             public ::testing::WithParamInterface<BlockedFolder> {};

TEST_P(UnwritableFolderTest, StartsAndShareFailsWithoutAHostCall) {
  Launch how;
  how.data = GetParam().make(root_).string();
  launch(std::move(how));
  expectTitleReached();
  EXPECT_TRUE(logNames("store")) << logLines();
  share();
  EXPECT_EQ(count(std::string("picture failed ") + kPicture), 1) << logLines();
  EXPECT_TRUE(logNames("Share: could not save")) << logLines();
  EXPECT_EQ(count(kShareCalled), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnwritableFolderTest,
    ::testing::Values(BlockedFolder{"UnderARegularFile",
                                    [](const fs::path& root) {
                                      std::ofstream(root / "blocker") << "not a folder";
                                      return root / "blocker" / "data";
                                    }},
                      BlockedFolder{"UnderProc",
                                    [](const fs::path&) {
                                      return fs::path("/proc/self/footprint-trails-data");
                                    }}),
    [](const ::testing::TestParamInfo<BlockedFolder>& info) { return info.param.name; });

TEST_F(StorageFaultTest, FullDiskAtStartUpStillReachesTheTitle) {
  limitFileSize(0);
  launch();
  expectTitleReached();
  EXPECT_TRUE(logNames("could not be written")) << logLines();
  share();
  EXPECT_EQ(count(std::string("picture failed ") + kPicture), 1) << logLines();
  EXPECT_EQ(count(kShareCalled), 0);
}

TEST_F(StorageFaultTest, FullDiskAtShareKeepsTheEarlierPicture) {
  launch();
  share();
  ASSERT_EQ(count(kShareCalled), 1) << logLines();
  const std::string earlier = readBytes(data_ / kPicture);
  ASSERT_GT(earlier.size(), 1000u);
  limitFileSize(1000);
  share();
  EXPECT_EQ(count(std::string("picture failed ") + kPicture), 1) << logLines();
  EXPECT_EQ(count(kShareCalled), 1);
  EXPECT_TRUE(readBytes(data_ / kPicture) == earlier) << "the earlier picture was changed";
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(data_)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{kPicture, engine::KeyValueStore::kFileName}))
      << "no temporary file left beside the picture";
}

TEST_F(StorageFaultTest, FolderTakenAwayAtShareLeavesTheEarlierPictureAlone) {
  launch();
  share();
  ASSERT_EQ(count(kShareCalled), 1) << logLines();
  const std::string earlier = readBytes(data_ / kPicture);
  fs::rename(data_, root_ / "moved");
  std::ofstream(data_) << "a file where the folder was";
  share();
  EXPECT_EQ(count(std::string("picture failed ") + kPicture), 1) << logLines();
  EXPECT_EQ(count(kShareCalled), 1);
  EXPECT_TRUE(readBytes(root_ / "moved" / kPicture) == earlier)
      << "the earlier picture was changed";
}

struct DamagedStore {
  const char* name;
  std::string bytes;
};
void PrintTo(const DamagedStore& c, std::ostream* os) {
  *os << c.name;
}

class CorruptStoreTest : public StorageFaultTest,
                         public ::testing::WithParamInterface<DamagedStore> {};

TEST_P(CorruptStoreTest, IsIgnoredAndWrittenAfresh) {
  fs::create_directories(root_ / "data");
  std::ofstream(root_ / "data" / engine::KeyValueStore::kFileName, std::ios::binary)
      << GetParam().bytes;
  launch();
  expectTitleReached();
  engine::KeyValueStore reread;
  reread.open(engine::Stage::instance().files().storage(),
              (root_ / "data" / engine::KeyValueStore::kFileName).string(),
              app_->names().shortName);
  EXPECT_EQ(reread.getFloat("AdScaleRatio", -1.0f), 1.0f) << logLines();
}

INSTANTIATE_TEST_SUITE_P(
    Stores, CorruptStoreTest,
    ::testing::Values(DamagedStore{"Garbage", "\x89\x01\xff garbage\nAdScaleRatio x y z\n"},
                      DamagedStore{"Torn", "footprint-trails store 1\nAdScaleRatio 0x1p+0\nen"},
                      DamagedStore{"Zeros", std::string(4096, '\0')},
                      DamagedStore{"WrongChecksum",
                                   "footprint-trails store 1\nAdScaleRatio 2\nend 1 12345\n"},
                      DamagedStore{"Empty", ""}),
    [](const ::testing::TestParamInfo<DamagedStore>& info) { return info.param.name; });

}  // namespace
}  // namespace faults

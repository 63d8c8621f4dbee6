// The core's files through the storage seam: a storage in memory that notes every call shows
// what the store, the asset lookup and the picture save ask of a platform, and in which order.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Files.h"
#include "engine/KeyValueStore.h"
#include "engine/PngCodec.h"
#include "engine/RenderPicture.h"
#include "engine/TextureCache.h"

namespace enginetest {
namespace {

using namespace engine;
using enginetest::PictureDevice;

/// Files in memory, and every call as a line: "exists P", "asset P", "read P", "folder P",
/// "replace P", "durable".
class RecordingStorage : public Storage {
 public:
  bool assetExists(const std::string& path) const override {
    calls.push_back("exists " + path);
    return files.count(path) > 0;
  }
  std::optional<std::vector<std::uint8_t>> readAsset(const std::string& path,
                                                     std::size_t maxBytes) const override {
    calls.push_back("asset " + path);
    const auto file = files.find(path);
    if (file == files.end() || file->second.size() > maxBytes) return std::nullopt;
    return file->second;
  }
  StoredFile readFile(const std::string& path, std::size_t maxBytes) const override {
    calls.push_back("read " + path);
    if (unreadable.count(path)) return {StoredFile::Status::Unreadable, {}, "locked"};
    const auto file = files.find(path);
    if (file == files.end()) return {};
    if (file->second.size() > maxBytes) return {StoredFile::Status::Unreadable, {}, "too large"};
    return {StoredFile::Status::Read, file->second, {}};
  }
  bool makeFolder(const std::string& folder, std::string& error) override {
    calls.push_back("folder " + folder);
    if (readOnly) error = "Read-only file system";
    return !readOnly;
  }
  bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                   std::string& error) override {
    calls.push_back("replace " + path);
    if (readOnly) {
      // The folder was never made.
      error = "No such file or directory";
      return false;
    }
    if (diskFull) {
      error = "disk full";
      return false;
    }
    files[path].assign(bytes.begin(), bytes.end());
    return true;
  }
  std::optional<std::string> setAside(const std::string& path, std::string&) override {
    calls.push_back("aside " + path);
    return path + ".aside";
  }
  bool removeFile(const std::string& path, std::string&) override {
    calls.push_back("remove " + path);
    files.erase(path);
    return true;
  }
  void makeDurable() override { calls.push_back("durable"); }

  std::map<std::string, std::vector<std::uint8_t>> files;
  std::set<std::string> unreadable;
  bool diskFull = false;
  bool readOnly = false;
  mutable std::vector<std::string> calls;
};

class NamedApp : public Application {
 public:
  ApplicationNames names() const override { return {"Seam Test", "seam-test"}; }
  bool launched() override { return true; }
  void enteredBackground() override {}
  void enteringForeground() override {}
};

class StorageSeam : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    auto owned = std::make_unique<RecordingStorage>();
    storage = owned.get();
    stage().files().setStorage(std::move(owned));
    stage().files().setWritableDirectory("data");
  }

  /// The calls that write, in order.
  std::vector<std::string> writes() const {
    std::vector<std::string> out;
    for (const auto& call : storage->calls) {
      if (call.rfind("folder ", 0) == 0 || call.rfind("replace ", 0) == 0 || call == "durable") {
        out.push_back(call);
      }
    }
    return out;
  }

  /// Saves `picture` as Image_Save.png with the next draw; what the callback reported.
  bool save(RenderPicture& picture) {
    bool reported = false;
    picture.saveToFile("Image_Save.png", [&](const std::string& path, bool ok) {
      EXPECT_EQ(path, "data/Image_Save.png");
      reported = ok;
    });
    stage().draw();
    return reported;
  }

  NamedApp app;
  RecordingStorage* storage = nullptr;
};

TEST_F(StorageSeam, EveryFlushReplacesTheWholeStoreAndThenMakesItDurable) {
  stage().store().setFloat("a", 1.5f);
  ASSERT_TRUE(stage().store().flush());
  stage().store().setFloat("b", 2);
  ASSERT_TRUE(stage().store().flush());
  EXPECT_EQ(writes(), (std::vector<std::string>{"folder data/", "folder data",
                                                "replace data/store.txt", "durable", "folder data",
                                                "replace data/store.txt", "durable"}));

  KeyValueStore reread;
  reread.open(*storage, "data/store.txt", "seam-test");
  EXPECT_EQ(reread.getFloat("a", 0), 1.5f);
  EXPECT_EQ(reread.getFloat("b", 0), 2.0f);
}

TEST_F(StorageSeam, AFlushTheStorageRefusesIsNotMadeDurableAndLogsWhy) {
  storage->diskFull = true;
  stage().store().setFloat("a", 1);
  EXPECT_FALSE(stage().store().flush());
  EXPECT_EQ(writes().back(), "replace data/store.txt");
  EXPECT_EQ(traced("log"),
            (std::vector<std::string>{"store data/store.txt could not be written: disk full"}));
}

TEST_F(StorageSeam, AStoreFolderThatCannotBeMadeIsTheCauseLoggedOnce) {
  storage->readOnly = true;
  stage().store().setFloat("a", 1);
  EXPECT_FALSE(stage().store().flush());
  EXPECT_FALSE(stage().store().flush());
  EXPECT_EQ(writes().back(), "folder data");
  const std::vector<std::string> lines = traced("log");
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "store data/store.txt could not be written: Read-only file system"),
            1);
  for (const auto& line : lines) {
    EXPECT_NE(line.find("Read-only file system"), std::string::npos) << line;
  }
}

TEST_F(StorageSeam, TheStoreIsReadThroughTheStorage) {
  KeyValueStore written;
  written.open(*storage, "kept.txt", "seam-test");
  written.setFloat("level", 4);
  ASSERT_TRUE(written.flush());
  storage->unreadable.insert("locked.txt");
  const struct {
    const char* path;
    float level;
    std::vector<std::string> logs;
  } cases[] = {
      {"kept.txt", 4, {}},
      {"never-written.txt", -1, {}},
      {"locked.txt", -1, {"store locked.txt cannot be read (locked); set aside, starting empty"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    traceLines.clear();
    storage->calls.clear();
    KeyValueStore store;
    store.open(*storage, c.path, "seam-test");
    EXPECT_EQ(store.getFloat("level", -1), c.level);
    EXPECT_EQ(traced("log"), c.logs);
    // An unreadable store is moved out of the way.
    std::vector<std::string> calls{std::string("read ") + c.path};
    if (!c.logs.empty()) calls.push_back(std::string("aside ") + c.path);
    EXPECT_EQ(storage->calls, calls);
  }
}

TEST_F(StorageSeam, AssetsAreLookedUpAndReadThroughTheStorage) {
  storage->files["first/shared.png"] = {1};
  storage->files["packaged/shared.png"] = {2};
  storage->files["packaged/only.png"] = {3, 3};
  stage().files().setSearchPaths({"first"});
  stage().files().setAssetsDirectory("packaged");
  EXPECT_EQ(stage().files().readAsset("shared.png", 10), (std::vector<std::uint8_t>{1}));
  storage->calls.clear();
  EXPECT_EQ(stage().files().readAsset("only.png", 10), (std::vector<std::uint8_t>{3, 3}));
  EXPECT_EQ(storage->calls,
            (std::vector<std::string>{"exists first/only.png", "exists packaged/only.png",
                                      "asset packaged/only.png"}));
  EXPECT_FALSE(stage().files().readAsset("only.png", 1));
  EXPECT_FALSE(stage().files().fullPathFor("missing.png"));
}

TEST_F(StorageSeam, APictureIsLookedUpOnceAndReadByThatPathWhenCheckedAndWhenDrawn) {
  storage->files["packaged/only.png"] = pngPicture(4, 2);
  storage->files["first/2x/sharp.png"] = pngPicture(8, 4);
  stage().files().setSearchPaths({"first"});
  stage().files().setAssetsDirectory("packaged");
  stage().files().setPictureDensity(2);
  const struct {
    const char* name;
    std::vector<std::string> calls;
  } cases[] = {
      {"only.png",
       {"exists first/2x/only.png", "exists packaged/2x/only.png", "exists first/only.png",
        "exists packaged/only.png", "asset packaged/only.png", "asset packaged/only.png"}},
      {"sharp.png",
       {"exists first/2x/sharp.png", "asset first/2x/sharp.png", "asset first/2x/sharp.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    storage->calls.clear();
    auto texture = stage().textures().get(c.name);
    ASSERT_FALSE(texture->isPlaceholder());
    stage().renderDevice()->drawTexture(*texture, Affine::identity(), {255, 255, 255, 255}, {});
    EXPECT_EQ(storage->calls, c.calls);
  }
}

TEST_F(StorageSeam, APictureSaveReplacesTheFileAndThenMakesItDurable) {
  stage().setRenderDevice(std::make_unique<PictureDevice>());
  auto picture = RenderPicture::create(3, 2);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(save(*picture));
  EXPECT_EQ(writes(),
            (std::vector<std::string>{"folder data/", "replace data/Image_Save.png", "durable"}));
  const auto expected = encodePng({3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 200)});
  EXPECT_EQ(storage->files["data/Image_Save.png"], expected);
  EXPECT_EQ(traced("picture"), (std::vector<std::string>{"saved Image_Save.png"}));
}

TEST_F(StorageSeam, AFailedPictureSaveKeepsTheEarlierFileAndIsNotMadeDurable) {
  auto device = std::make_unique<PictureDevice>();
  PictureDevice& pictures = *device;
  stage().setRenderDevice(std::move(device));
  auto picture = RenderPicture::create(3, 2);
  ASSERT_TRUE(save(*picture));
  const auto earlier = storage->files["data/Image_Save.png"];
  storage->diskFull = true;
  pictures.shade = 7;
  storage->calls.clear();
  traceLines.clear();
  EXPECT_FALSE(save(*picture));
  EXPECT_EQ(writes(), (std::vector<std::string>{"folder data/", "replace data/Image_Save.png"}));
  EXPECT_EQ(storage->files["data/Image_Save.png"], earlier);
  EXPECT_EQ(traced("picture"), (std::vector<std::string>{"failed Image_Save.png"}));
  EXPECT_EQ(traced("log"),
            (std::vector<std::string>{"picture: cannot write data/Image_Save.png: disk full"}));
}

TEST_F(StorageSeam, WithoutAStorageNothingIsFoundAndNothingIsWritten) {
  stage().files().setStorage(nullptr);
  stage().files().setAssetsDirectory(assets.path().string());
  EXPECT_FALSE(stage().files().fullPathFor("foot.png")) << "on disk, yet no storage reads it";
  EXPECT_FALSE(stage().store().flush());
  const auto logs = traced("log");
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back(), "store data/store.txt could not be written: no storage installed");
}

}  // namespace
}  // namespace enginetest

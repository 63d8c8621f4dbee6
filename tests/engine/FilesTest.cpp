#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/Files.h"
#include "engine/KeyValueStore.h"
#include "engine/TextureCache.h"

namespace enginetest {
namespace {

using namespace engine;

// An application that only names itself, so the stage's store has a tag.
class NamedApp : public Application {
 public:
  ApplicationNames names() const override { return {"Files Test", "files-test"}; }
  bool launched() override { return true; }
  void enteredBackground() override {}
  void enteringForeground() override {}
};

class FilesTest : public StageTest {
 protected:
  std::string storePath() const { return (assets.path() / "data" / "store.txt").string(); }
  std::string readStoreFile() const {
    std::ifstream in(storePath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  /// A store of this test's application, read again from its file.
  void reopen(KeyValueStore& store, const std::string& path) {
    store.open(stage().files().storage(), path, app.names().shortName);
  }

  NamedApp app;
};

TEST_F(FilesTest, TheStoreSurvivesARestart) {
  stage().store().setFloat("AdScaleRatio", 1.0f);
  stage().store().setFloat("odd key %\n", 0.1f);
  ASSERT_TRUE(stage().store().flush());
  EXPECT_EQ(readStoreFile().rfind("files-test store 1\n", 0), 0u) << "headed with the app's tag";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(assets.path() / "data"), {}), 1)
      << "the store file alone, no temporary file beside it";

  KeyValueStore restarted;
  reopen(restarted, storePath());
  EXPECT_EQ(restarted.getFloat("AdScaleRatio", -1), 1.0f);
  EXPECT_EQ(restarted.getFloat("odd key %\n", -1), 0.1f);
  EXPECT_EQ(restarted.getFloat("missing", -1), -1.0f);
}

TEST_F(FilesTest, EveryFloatSurvivesARestart) {
  const float values[] = {std::numeric_limits<float>::denorm_min(), -1e-40f,
                          std::numeric_limits<float>::max(), -0.0f,
                          std::numeric_limits<float>::infinity()};
  for (const float value : values) {
    SCOPED_TRACE(value);
    stage().store().setFloat("AdScaleRatio", 1.0f);
    stage().store().setFloat("v", value);
    ASSERT_TRUE(stage().store().flush());
    KeyValueStore restarted;
    reopen(restarted, storePath());
    EXPECT_EQ(restarted.getFloat("v", 7), value);
    EXPECT_EQ(restarted.getFloat("AdScaleRatio", -1), 1.0f);
  }
}

TEST_F(FilesTest, ATornOrCorruptStoreIsIgnoredWithALogLineAndRewritten) {
  stage().store().setFloat("a", 1.5f);
  stage().store().setFloat("b", 2.5f);
  ASSERT_TRUE(stage().store().flush());
  const std::string good = readStoreFile();

  std::string flipped = good;
  flipped[flipped.find("1.5")] = '7';
  KeyValueStore foreign;
  foreign.open(stage().files().storage(), storePath(), "another-app");
  foreign.setFloat("a", 1.5f);
  ASSERT_TRUE(foreign.flush());
  const std::string anotherApps = readStoreFile();
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"empty", ""},
      {"torn in an entry", good.substr(0, good.find("2.5") + 1)},
      {"torn in the last line", good.substr(0, good.size() - 3)},
      {"a changed value", flipped},
      {"binary junk", std::string("\x89PNG\0\0\xff\xfe", 8)},
      {"a line after the end", good + "c 3\n"},
      {"another application's whole store", anotherApps},
  };
  for (const auto& [name, text] : damaged) {
    SCOPED_TRACE(name);
    assets.write("data/store.txt", text);
    traceLines.clear();
    KeyValueStore store;
    reopen(store, storePath());
    EXPECT_EQ(store.getFloat("a", -1), -1.0f);
    EXPECT_EQ(traced("log").size(), 1u);
    store.setFloat("a", 3);
    ASSERT_TRUE(store.flush());
    KeyValueStore again;
    reopen(again, storePath());
    EXPECT_EQ(again.getFloat("a", -1), 3.0f);
  }
}

/// A store file of `count` entries "kN 1" under the app's tag, its footer right.
std::string storeOf(std::size_t count, const std::string& keyTail = "") {
  std::string body = "files-test store 1\n";
  for (std::size_t i = 0; i < count; ++i) body += "k" + std::to_string(i) + keyTail + " 1\n";
  const auto crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                         static_cast<uInt>(body.size()));
  char footer[64];
  std::snprintf(footer, sizeof footer, "end %zu %08lx\n", count, crc);
  return body + footer;
}

TEST_F(FilesTest, AStoreBeyondWhatTheGameCouldWriteIsDamaged) {
  const std::string longest(KeyValueStore::kMaxKeyBytes - 2, 'x');  // "k1" and this
  const struct {
    const char* name;
    std::string text;
    std::string key;  // of the entry "1" looked up
    bool kept;
  } cases[] = {
      {"as many entries as a store holds", storeOf(KeyValueStore::kMaxEntries), "k1", true},
      {"one entry more", storeOf(KeyValueStore::kMaxEntries + 1), "k1", false},
      {"a million entries", storeOf(1000000), "k1", false},
      {"keys as long as a store holds", storeOf(3, longest), "k1" + longest, true},
      {"a key longer", storeOf(3, longest + "x"), "k1" + longest + "x", false},
      {"larger than the cap", storeOf(2) + std::string(KeyValueStore::kMaxFileBytes, '#'), "k1",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    assets.write("data/store.txt", c.text);
    traceLines.clear();
    KeyValueStore store;
    reopen(store, storePath());
    EXPECT_EQ(store.getFloat(c.key, -1), c.kept ? 1.0f : -1.0f);
    EXPECT_EQ(traced("log").size(), c.kept ? 0u : 1u);
  }
}

TEST_F(FilesTest, TheLargestStoreAFlushCanWriteReadsBack) {
  KeyValueStore store;
  reopen(store, storePath());
  // Keys of the longest length, every byte escaped, with the longest value text.
  auto keyOf = [](std::size_t i) {
    std::string key(KeyValueStore::kMaxKeyBytes, '\n');
    key[0] = static_cast<char>(1 + i % 31);
    key[1] = static_cast<char>(1 + i / 31 % 31);
    key[2] = static_cast<char>(1 + i / 961);
    return key;
  };
  for (std::size_t i = 0; i < KeyValueStore::kMaxEntries; ++i) store.setFloat(keyOf(i), -1e-38f);
  EXPECT_TRUE(traced("log").empty());
  store.setFloat("one too many", 1);
  store.setFloat(std::string(KeyValueStore::kMaxKeyBytes + 1, 'x'), 1);
  EXPECT_EQ(traced("log").size(), 2u) << "each key not kept says so";
  ASSERT_TRUE(store.flush());
  KeyValueStore reread;
  reopen(reread, storePath());
  EXPECT_EQ(reread.getFloat(keyOf(KeyValueStore::kMaxEntries - 1), 0), -1e-38f);
  EXPECT_EQ(reread.getFloat("one too many", -1), -1.0f);
  EXPECT_EQ(traced("log").size(), 2u);
}

TEST_F(FilesTest, AFlushThatCannotWriteReportsFailure) {
  KeyValueStore store;
  assets.write("blocker", std::string("a file, not a folder"));
  reopen(store, (assets.path() / "blocker" / "store.txt").string());
  store.setFloat("a", 1);
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(traced("log").size(), 1u);
}

TEST_F(FilesTest, SearchListFirstThenAssets) {
  ScratchDir first, second;
  first.write("shared.txt", std::string("first"));
  second.write("shared.txt", std::string("second"));
  second.write("only-second.txt", std::string("x"));
  assets.write("shared.txt", std::string("assets"));
  FileSystem& files = stage().files();
  files.setSearchPaths({first.path().string(), second.path().string()});
  EXPECT_EQ(*files.fullPathFor("shared.txt"), (first.path() / "shared.txt").string());
  EXPECT_EQ(*files.fullPathFor("only-second.txt"), (second.path() / "only-second.txt").string());
  EXPECT_EQ(*files.fullPathFor("foot.png"), (assets.path() / "foot.png").string());
  EXPECT_FALSE(files.fullPathFor("nowhere.png"));
  EXPECT_FALSE(files.fullPathFor("../" + assets.path().filename().string() + "/foot.png"));
  EXPECT_TRUE(files.fullPathFor((assets.path() / "foot.png").string()));
  EXPECT_EQ(files.readAsset("shared.txt", 100)->size(), 5u);
  EXPECT_FALSE(files.readAsset("shared.txt", 4));
}

TEST_F(FilesTest, TheWritableFolderIsCreatedOnFirstUse) {
  const auto folder = assets.path() / "deep" / "er";
  stage().files().setWritableDirectory(folder.string());
  EXPECT_EQ(stage().files().writablePath(), folder.string() + "/");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(FilesTest, PicturesLoadOnceAndPreferTheDoubleDensityVersion) {
  assets.write("2x/foot.png", pngPicture(80, 120));
  auto first = stage().textures().get("foot.png");
  EXPECT_EQ(first->size(), (Size{40, 60}));
  EXPECT_EQ(stage().textures().get("foot.png"), first);

  stage().textures().clear();
  stage().files().setPictureDensity(2);
  auto sharp = stage().textures().get("foot.png");
  EXPECT_EQ(sharp->size(), (Size{40, 60}));
  EXPECT_EQ(sharp->pixelWidth(), 80);
  EXPECT_EQ(stage().textures().get("button.png")->size(), (Size{100, 40}));  // no 2x: plain
}

TEST_F(FilesTest, AMissingOrBrokenPictureGivesThePlaceholderAndOneLogLine) {
  assets.write("huge.png", pngHeader(100000, 10));
  assets.write("junk.png", std::string("not a picture"));
  for (const std::string name : {"missing.png", "huge.png", "junk.png"}) {
    SCOPED_TRACE(name);
    traceLines.clear();
    auto sprite = Sprite::create(name);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->contentSize(), (Size{64, 64}));
    Sprite::create(name);
    const auto logs = traced("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find(name), std::string::npos);
  }
}

}  // namespace
}  // namespace enginetest

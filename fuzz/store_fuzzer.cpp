// The key-value store file, read the way the game reads it: from a file on disk. Whatever the
// reader keeps must write back to a file that reads back the same (write, read, write gives the
// same bytes twice), and a value set under any key must survive a flush and a reopen. The key
// is the input's first bytes and the value its last four, so the seeds stay real store files.
// The same bytes are then met in the shapes a hostile data folder gives them: behind a link,
// past the size cap, and a folder in the store's place.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "engine/KeyValueStore.h"
#include "engine/posix/PosixStorage.h"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own in the temporary folder (scripts/fuzz points TMPDIR at memory
// when it can, since the store syncs every write).
const fs::path& folder() {
  static const fs::path path = [] {
    fs::path made = fs::temp_directory_path() / ("ft-store-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(made);
    std::atexit([] { fs::remove_all(folder()); });
    return made;
  }();
  return path;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  FUZZ_CHECK(out.good());
}

// The desktop's storage, and the game's tag, so the seeds are the game's own store files.
engine::Storage& storage() {
  static const auto posix = engine::posix::createStorage();
  return *posix;
}
constexpr const char* kTag = "footprint-trails";

std::string reloadAndFlush(const fs::path& path) {
  engine::KeyValueStore store;
  store.open(storage(), path.string(), kTag);
  FUZZ_CHECK(store.isOpen());
  FUZZ_CHECK(store.flush());
  return readFile(path);
}

// Behind a link the store is not read, and a flush never writes through the link.
void checkLinked(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  const fs::path target = folder() / "linked.txt";
  writeFile(target, data, size);
  fs::remove_all(path);
  fs::create_symlink(target, path);
  engine::KeyValueStore store;
  store.open(storage(), path.string(), kTag);
  FUZZ_CHECK(store.getFloat("AdScaleRatio", -1.0f) == -1.0f);
  store.setFloat("AdScaleRatio", 1.0f);
  store.flush();
  FUZZ_CHECK(readFile(target) == std::string(reinterpret_cast<const char*>(data), size));
  fs::remove_all(path);
}

// Past the cap (a hole after the bytes) the store is damaged: nothing is read, a flush mends it.
void checkOversized(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  writeFile(path, data, size);
  fs::resize_file(path, engine::KeyValueStore::kMaxFileBytes + 1);
  engine::KeyValueStore store;
  store.open(storage(), path.string(), kTag);
  FUZZ_CHECK(store.getFloat("AdScaleRatio", -1.0f) == -1.0f);
  FUZZ_CHECK(store.flush());
  FUZZ_CHECK(fs::file_size(path) < engine::KeyValueStore::kMaxFileBytes);
}

// A folder in the store's place is set aside whole, and the flush writes a fresh store there.
void checkFolder(const fs::path& path) {
  const fs::path aside = path.string() + ".set-aside";
  fs::remove_all(path);
  fs::remove_all(aside);
  fs::create_directory(path);
  engine::KeyValueStore store;
  store.open(storage(), path.string(), kTag);
  store.setFloat("AdScaleRatio", 1.0f);
  FUZZ_CHECK(store.flush());
  FUZZ_CHECK(fs::is_regular_file(path));
  FUZZ_CHECK(fs::is_directory(aside));
  fs::remove_all(aside);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path path = folder() / engine::KeyValueStore::kFileName;
  writeFile(path, data, size);
  const std::string first = reloadAndFlush(path);
  const std::string second = reloadAndFlush(path);
  FUZZ_CHECK(!first.empty());
  FUZZ_CHECK(first == second);

  const std::string key(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 24));
  float value = 0;
  if (size >= sizeof value) std::memcpy(&value, data + size - sizeof value, sizeof value);
  engine::KeyValueStore store;
  store.open(storage(), path.string(), kTag);
  store.setFloat(key, value);
  FUZZ_CHECK(store.flush());
  engine::KeyValueStore reopened;
  reopened.open(storage(), path.string(), kTag);
  const float back = reopened.getFloat(key, 12345.0f);
  FUZZ_CHECK(std::isnan(value) ? std::isnan(back) : back == value);

  checkLinked(path, data, size);
  checkOversized(path, data, size);
  checkFolder(path);
  return 0;
}

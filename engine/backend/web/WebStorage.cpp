#include <emscripten/emscripten.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/web/WebBackend.h"

// The page's half, in WebStorage.js.
extern "C" {
void ft_storage_load(const char* folder);
void ft_storage_save();
void ft_storage_written(const char* path);
void ft_storage_removed(const char* path);
void ft_storage_moved(const char* from, const char* to);
}

namespace engine::web {

namespace {

struct Loading {
  std::string folder;
  std::function<void()> loaded;
};

Loading& loading() {
  static Loading state;
  return state;
}

/// Files as `files` keeps them, made to last by saving the lasting folder after each change.
class LastingStorage final : public Storage {
 public:
  explicit LastingStorage(std::unique_ptr<Storage> files) : files_(std::move(files)) {}
  bool assetExists(const std::string& path) const override { return files_->assetExists(path); }
  std::optional<std::vector<std::uint8_t>> readAsset(const std::string& path,
                                                     std::size_t maxBytes) const override {
    return files_->readAsset(path, maxBytes);
  }
  StoredFile readFile(const std::string& path, std::size_t maxBytes) const override {
    return files_->readFile(path, maxBytes);
  }
  bool makeFolder(const std::string& folder, std::string& error) override {
    return files_->makeFolder(folder, error);
  }
  bool replaceFile(const std::string& path, std::span<const std::uint8_t> bytes,
                   std::string& error) override {
    if (!files_->replaceFile(path, bytes, error)) return false;
    ft_storage_written(path.c_str());
    return true;
  }
  std::optional<std::string> setAside(const std::string& path, std::string& error) override {
    auto aside = files_->setAside(path, error);
    // Moved in the saved folder too: the damaged file is not found there again at the next
    // launch, and what was set aside is kept.
    if (aside) ft_storage_moved(path.c_str(), aside->c_str());
    return aside;
  }
  bool removeFile(const std::string& path, std::string& error) override {
    if (!files_->removeFile(path, error)) return false;
    ft_storage_removed(path.c_str());
    return true;
  }
  void makeDurable() override {
    files_->makeDurable();
    ft_storage_save();
  }

 private:
  std::unique_ptr<Storage> files_;
};

}  // namespace

void loadLastingFolder(const std::string& folder, std::function<void()> loaded) {
  loading() = {folder, std::move(loaded)};
  ft_storage_load(folder.c_str());
}

std::unique_ptr<Storage> createLastingStorage(std::unique_ptr<Storage> files) {
  return std::make_unique<LastingStorage>(std::move(files));
}

}  // namespace engine::web

/// Heard from the page when a save of the lasting folder failed; the next save tries again.
extern "C" EMSCRIPTEN_KEEPALIVE void ft_storage_failed(const char* error) {
  engine::log("The saved data could not be written to IndexedDB (%s); the next save tries again",
              error);
}

/// Heard from the page when records of the lasting folder that cannot be its files (`what`: how
/// many, and which) were moved out of its way at the load.
extern "C" EMSCRIPTEN_KEEPALIVE void ft_storage_set_aside(const char* what) {
  engine::log("Saved data that cannot be used was set aside in IndexedDB: %s", what);
}

/// Heard from the page with the browser's answer to the request to keep the saved data.
extern "C" EMSCRIPTEN_KEEPALIVE void ft_storage_persisted(int granted) {
  if (granted) {
    engine::log("Persistent storage granted: the browser keeps the saved data");
  } else {
    engine::log(
        "Persistent storage not granted: the browser may clear the saved data when space runs "
        "short");
  }
}

/// Heard from the page when the lasting folder has been read (`ok` 0 when it could not be).
extern "C" EMSCRIPTEN_KEEPALIVE void ft_storage_loaded(int ok) {
  auto& state = engine::web::loading();
  if (!ok) {
    engine::log("The saved data in %s cannot be read: starting without it", state.folder.c_str());
  }
  if (auto loaded = std::move(state.loaded)) loaded();
}

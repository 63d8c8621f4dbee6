#include "engine/Files.h"

#include <filesystem>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// What the files do before the platform installs its storage: nothing is there to read and
// nothing can be written.
class NoStorage : public Storage {
 public:
  bool assetExists(const std::string&) const override { return false; }
  std::optional<std::vector<std::uint8_t>> readAsset(const std::string&,
                                                     std::size_t) const override {
    return std::nullopt;
  }
  StoredFile readFile(const std::string&, std::size_t) const override { return {}; }
  bool makeFolder(const std::string&, std::string& error) override { return refuse(error); }
  bool replaceFile(const std::string&, std::span<const std::uint8_t>, std::string& error) override {
    return refuse(error);
  }
  std::optional<std::string> setAside(const std::string&, std::string& error) override {
    refuse(error);
    return std::nullopt;
  }
  bool removeFile(const std::string&, std::string& error) override { return refuse(error); }
  void makeDurable() override {}

 private:
  static bool refuse(std::string& error) {
    error = "no storage installed";
    return false;
  }
};

std::string joinPath(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return (fs::path(directory) / name).string();
}

bool hasParentStep(const std::string& name) {
  for (const auto& part : fs::path(name)) {
    if (part == "..") return true;
  }
  return false;
}

}  // namespace

FileSystem::FileSystem() : storage_(std::make_unique<NoStorage>()) {}

void FileSystem::setStorage(std::unique_ptr<Storage> storage) {
  storage_ = storage ? std::move(storage) : std::make_unique<NoStorage>();
}

void FileSystem::setAssetsDirectory(std::string directory) {
  assetsDirectory_ = std::move(directory);
}

void FileSystem::setSearchPaths(std::vector<std::string> paths) {
  searchPaths_ = std::move(paths);
}

void FileSystem::setWritableDirectory(std::string directory) {
  writableDirectory_ = std::move(directory);
}

std::string FileSystem::writablePath() {
  if (writableDirectory_.empty()) return {};
  // Appending an empty name adds the separator only when it is not there yet.
  writableDirectory_ = (fs::path(writableDirectory_) / "").string();
  std::string error;
  if (!storage_->makeFolder(writableDirectory_, error)) {
    log("cannot create the data folder %s: %s", writableDirectory_.c_str(), error.c_str());
  }
  return writableDirectory_;
}

std::optional<std::string> FileSystem::fullPathFor(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  if (fs::path(name).is_absolute()) {
    if (storage_->assetExists(name)) return name;
    return std::nullopt;
  }
  // Asset names never climb out of their folders.
  if (hasParentStep(name)) return std::nullopt;
  for (const auto& directory : searchPaths_) {
    if (directory.empty()) continue;
    std::string path = joinPath(directory, name);
    if (storage_->assetExists(path)) return path;
  }
  if (!assetsDirectory_.empty()) {
    std::string path = joinPath(assetsDirectory_, name);
    if (storage_->assetExists(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> FileSystem::readAsset(const std::string& name,
                                                               std::size_t maxBytes) const {
  const auto path = fullPathFor(name);
  if (!path) return std::nullopt;
  return storage_->readAsset(*path, maxBytes);
}

std::optional<FileSystem::PictureFile> FileSystem::pictureFile(const std::string& name,
                                                               float density) const {
  std::string file = density >= 2 ? "2x/" + name : name;
  auto path = fullPathFor(file);
  if (!path) return std::nullopt;
  return PictureFile{std::move(file), std::move(*path), density >= 2 ? 2.0f : 1.0f};
}

std::optional<FileSystem::PictureFile> FileSystem::preferredPicture(const std::string& name) const {
  if (pictureDensity_ >= 2) {
    if (auto sharp = pictureFile(name, 2)) return sharp;
  }
  return pictureFile(name, 1);
}

}  // namespace engine

// Asset lookup (a search list, then the packaged assets) and the writable directory, reaching
// the platform through a Storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Storage.h"

namespace engine {

class FileSystem {
 public:
  FileSystem();
  /// Installs the platform's storage at start-up, before any file is read or written. Until
  /// then (or after null) there is none: no asset is found and every write fails.
  void setStorage(std::unique_ptr<Storage> storage);
  Storage& storage() const { return *storage_; }
  /// The folder of the packaged assets, searched after the search list.
  void setAssetsDirectory(std::string directory);
  const std::string& assetsDirectory() const { return assetsDirectory_; }
  /// Replaces the search list; folders earlier in the list win.
  void setSearchPaths(std::vector<std::string> paths);
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }
  /// The app's writable folder, ending in a separator; created on first use. Empty (the
  /// current folder) until the platform sets one.
  std::string writablePath();
  /// Sets the writable folder; the platform chooses it from the application's short name.
  void setWritableDirectory(std::string directory);
  /// Pixels per design unit of the pictures to prefer (1 or 2); 2 looks in "2x/" first.
  void setPictureDensity(float density) { pictureDensity_ = density; }
  float pictureDensity() const { return pictureDensity_; }

  /// Full path of `name` in the search list or the assets, or nothing. Names with ".." parts
  /// or absolute names are looked up as they are only if absolute.
  std::optional<std::string> fullPathFor(const std::string& name) const;
  /// The bytes of `name` (looked up as above), or nothing when missing, unreadable or larger
  /// than `maxBytes`.
  std::optional<std::vector<std::uint8_t>> readAsset(const std::string& name,
                                                     std::size_t maxBytes) const;
  /// A picture's file: its name as looked up ("2x/" and the picture's name for density 2),
  /// its full path and its density.
  struct PictureFile {
    std::string name;
    std::string path;
    float density;
  };
  /// The file of picture `name` at `density` (1, or 2: its "2x/" version), if there is one.
  std::optional<PictureFile> pictureFile(const std::string& name, float density) const;
  /// The file of picture `name` at the preferred density, or else the plain one, if any.
  std::optional<PictureFile> preferredPicture(const std::string& name) const;

 private:
  std::unique_ptr<Storage> storage_;
  std::string assetsDirectory_;
  std::vector<std::string> searchPaths_;
  std::string writableDirectory_;
  float pictureDensity_ = 1.0f;
};

}  // namespace engine

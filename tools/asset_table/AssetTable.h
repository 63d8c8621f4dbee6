// The picture table of assets/sizes.txt: every picture the game loads, its size in design units
// and its source. Read by the art tool, the build's contact sheet and the asset tests.
#pragma once

#include <string>
#include <vector>

namespace assets {

/// One picture: `width` x `height` design units (pixels at 1x, twice that at 2x); `source` is an
/// SVG file name in assets/pictures/, "level" for pictures drawn from the level tables, or "host"
/// for the hosts' dialog pictures that tools/art draws.
struct PictureEntry {
  std::string name;
  int width = 0;
  int height = 0;
  std::string source;
};

/// Reads the table at `path`. Throws std::runtime_error naming the file and line of any fault.
std::vector<PictureEntry> readPictureTable(const std::string& path);

/// The entry named `name`, or null.
const PictureEntry* findPicture(const std::vector<PictureEntry>& table, const std::string& name);

}  // namespace assets

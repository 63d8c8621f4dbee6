#include "AssetTable.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace assets {

std::vector<PictureEntry> readPictureTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::vector<PictureEntry> table;
  std::set<std::string> names;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    PictureEntry entry;
    if (!(fields >> entry.name)) continue;
    std::string extra;
    if (!(fields >> entry.width >> entry.height >> entry.source) || (fields >> extra) ||
        entry.width <= 0 || entry.height <= 0) {
      throw std::runtime_error(path + ":" + std::to_string(number) +
                               ": expected 'name width height source' with positive sizes");
    }
    if (!names.insert(entry.name).second) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": " + entry.name +
                               " is listed twice");
    }
    table.push_back(entry);
  }
  return table;
}

const PictureEntry* findPicture(const std::vector<PictureEntry>& table, const std::string& name) {
  for (const auto& entry : table) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace assets

// Lays every picture of the table out on one sheet, each over a checkerboard with its name, and
// below them the ten boards put together as the play scene stands them, with a few footprints
// laid from the start. An SVG with the built PNGs embedded; the build rasterises it into
// docs/screenshots/.
//
//   asset_contact_sheet --sizes assets/sizes.txt --assets build/assets --out sheet.svg
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "AssetTable.h"
#include "LevelDef.h"

namespace {

constexpr int kColumns = 6;
constexpr int kCellWidth = 220;
constexpr int kCellHeight = 190;
constexpr int kBoxWidth = 200;
constexpr int kBoxHeight = 150;

std::string base64(const std::string& bytes) {
  static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
  }
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open (build the assets first)");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

constexpr int kBoardColumns = 3;
constexpr double kBoardScale = 0.42;
constexpr double kBoardGap = 18;

std::string dataUri(const std::string& assetsDir, const std::string& name) {
  return "data:image/png;base64," + base64(readFile(assetsDir + "/" + name));
}

// A sprite as the play layer places it: layer position, anchor (0..1, y up), clockwise
// rotation, uniform scale. The layer stands 9 units below the screen.
std::string sprite(const std::string& href, const assets::PictureEntry& entry, double x, double y,
                   double anchorX, double anchorY, double rotation, double scale,
                   const char* filter = nullptr) {
  std::ostringstream out;
  out << "<g transform=\"translate(" << x << " " << 768 - (y - 9) << ") rotate(" << rotation
      << ") scale(" << scale << ")\""
      << (filter ? std::string(" filter=\"url(#") + filter + ")\"" : "") << "><use href=\"#" << href
      << "\" x=\"" << -anchorX * entry.width << "\" y=\"" << -(1 - anchorY) * entry.height
      << "\"/></g>\n";
  return out.str();
}

// The first footprints of a trail: from slot 1, each step to the nearest unvisited guide point
// within reach.
std::vector<GuidePoint> firstSteps(const LevelDef& level, int count) {
  const auto guides = level.guidePoints;
  std::vector<GuidePoint> trail;
  if (guides.empty()) return trail;
  trail.push_back(guides[0]);
  while (static_cast<int>(trail.size()) < count) {
    const GuidePoint* best = nullptr;
    double bestDistance = level.stepReach;
    for (const auto& g : guides) {
      const bool taken = std::any_of(trail.begin(), trail.end(), [&](const GuidePoint& t) {
        return std::hypot(t.x - g.x, t.y - g.y) < kOccupancyRadius;
      });
      const double d = std::hypot(trail.back().x - g.x, trail.back().y - g.y);
      if (!taken && d < bestDistance) best = &g, bestDistance = d;
    }
    if (!best) break;
    trail.push_back(*best);
  }
  return trail;
}

std::string boards(const std::vector<assets::PictureEntry>& table, const std::string& assetsDir,
                   double top) {
  auto entry = [&](const std::string& name) {
    const auto* found = assets::findPicture(table, name);
    if (!found) throw std::runtime_error(name + " is not in the picture table");
    return *found;
  };
  std::ostringstream out;
  out << "<defs><filter id=\"black\"><feColorMatrix type=\"matrix\" values=\"0 0 0 0 0 "
      << "0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\"/></filter>\n";
  std::vector<std::string> names = {"Start.png", "Finish.png", "footstepswhite22.png"};
  for (const LevelDef& level : allLevels()) {
    if (std::find(names.begin(), names.end(), level.ground) == names.end()) {
      names.push_back(level.ground);
    }
  }
  for (const LevelDef& level : allLevels()) {
    names.push_back("Level" + std::to_string(level.number) + "road.png");
    names.push_back("Level" + std::to_string(level.number) + "objects.png");
  }
  for (const auto& name : names) {
    const auto e = entry(name);
    out << "<image id=\"" << name << "\" width=\"" << e.width << "\" height=\"" << e.height
        << "\" href=\"" << dataUri(assetsDir, name) << "\"/>\n";
  }
  out << "</defs>\n";
  for (const LevelDef& level : allLevels()) {
    const int i = level.number - 1;
    const double x = 10 + (i % kBoardColumns) * (1024 * kBoardScale + kBoardGap);
    const double y = top + (i / kBoardColumns) * (768 * kBoardScale + kBoardGap + 24);
    const std::string n = std::to_string(level.number);
    const bool black = level.footprints == FootprintColour::Dark;
    out << "<g transform=\"translate(" << x << " " << y << ") scale(" << kBoardScale << ")\">\n"
        << "<svg width=\"1024\" height=\"768\" overflow=\"hidden\">\n"
        << "<use href=\"#" << level.ground << "\"/>\n"
        << sprite("Level" + n + "road.png", entry("Level" + n + "road.png"), 512, 436.91, 0.5, 0.5,
                  0, 1)
        << sprite("Level" + n + "objects.png", entry("Level" + n + "objects.png"), 512, 384, 0.5,
                  0.5, 0, 1);
    for (const auto& step : firstSteps(level, 9)) {
      out << sprite("footstepswhite22.png", entry("footstepswhite22.png"), step.x, step.y, 0.5, 0.5,
                    step.angle, 1.2, black ? "black" : nullptr);
    }
    out << sprite("Start.png", entry("Start.png"), level.start.position.x, level.start.position.y,
                  0.5, 1, level.start.angle, 1)
        << sprite("Finish.png", entry("Finish.png"), level.finish.position.x,
                  level.finish.position.y, 0.5, 1, level.finish.angle, 1)
        << "</svg></g>\n<text x=\"" << x + 1024 * kBoardScale / 2 << "\" y=\""
        << y + 768 * kBoardScale + 18 << "\" font-family=\"DejaVu Sans\" font-size=\"14\" "
        << "text-anchor=\"middle\" fill=\"#2B2D42\">Level " << level.number << "</text>\n";
  }
  return out.str();
}

std::string sheet(const std::vector<assets::PictureEntry>& table, const std::string& assetsDir) {
  const int rows = (static_cast<int>(table.size()) + kColumns - 1) / kColumns;
  const int width = kColumns * kCellWidth + 20;
  const int boardRows = (kLevelCount + kBoardColumns - 1) / kBoardColumns;
  const double boardsTop = rows * kCellHeight + 30;
  const int height = static_cast<int>(boardsTop + boardRows * (768 * kBoardScale + kBoardGap + 24));
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\">\n<defs><pattern id=\"check\" width=\"16\" height=\"16\" "
         "patternUnits=\"userSpaceOnUse\">"
      << "<rect width=\"16\" height=\"16\" fill=\"#8A93A6\"/><rect width=\"8\" height=\"8\" "
      << "fill=\"#A3ABBC\"/><rect x=\"8\" y=\"8\" width=\"8\" height=\"8\" fill=\"#A3ABBC\"/>"
      << "</pattern></defs>\n<rect width=\"100%\" height=\"100%\" fill=\"#F4F1EA\"/>\n";
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& entry = table[i];
    const double scale = std::min({1.0, static_cast<double>(kBoxWidth) / entry.width,
                                   static_cast<double>(kBoxHeight) / entry.height});
    const double w = entry.width * scale;
    const double h = entry.height * scale;
    const int cellX = 10 + static_cast<int>(i % kColumns) * kCellWidth;
    const int cellY = 10 + static_cast<int>(i / kColumns) * kCellHeight;
    const double x = cellX + (kCellWidth - w) / 2;
    const double y = cellY + 5 + (kBoxHeight - h) / 2;
    out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << w << "\" height=\"" << h
        << "\" fill=\"url(#check)\"/>\n<image x=\"" << x << "\" y=\"" << y << "\" width=\"" << w
        << "\" height=\"" << h << "\" href=\"data:image/png;base64,"
        << base64(readFile(assetsDir + "/" + entry.name)) << "\"/>\n<text x=\""
        << cellX + kCellWidth / 2 << "\" y=\"" << cellY + kBoxHeight + 24
        << "\" font-family=\"DejaVu Sans\" font-size=\"12\" text-anchor=\"middle\" "
        << "fill=\"#2B2D42\">" << entry.name << " (" << entry.width << "x" << entry.height
        << ")</text>\n";
  }
  out << boards(table, assetsDir, boardsTop) << "</svg>\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::string sizes, assetsDir, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--sizes")
      sizes = argv[i + 1];
    else if (flag == "--assets")
      assetsDir = argv[i + 1];
    else if (flag == "--out")
      out = argv[i + 1];
  }
  if (sizes.empty() || assetsDir.empty() || out.empty()) {
    std::cerr << "usage: asset_contact_sheet --sizes SIZES.txt --assets DIR --out SHEET.svg\n";
    return 2;
  }
  try {
    std::ofstream file(out, std::ios::binary);
    file << sheet(assets::readPictureTable(sizes), assetsDir);
    if (!file) throw std::runtime_error(out + ": cannot write");
  } catch (const std::exception& error) {
    std::cerr << "asset_contact_sheet: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

// Lays every picture of the table out on one sheet, each over a checkerboard with its name, as
// an SVG with the built PNGs embedded; the build rasterises it into docs/screenshots/.
//
//   asset_contact_sheet --sizes assets/sizes.txt --assets build/assets --out sheet.svg
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "AssetTable.h"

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

std::string sheet(const std::vector<assets::PictureEntry>& table, const std::string& assetsDir) {
  const int rows = (static_cast<int>(table.size()) + kColumns - 1) / kColumns;
  const int width = kColumns * kCellWidth + 20;
  const int height = rows * kCellHeight + 20;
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
  out << "</svg>\n";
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

// Writes the SVG drawings of every picture that the table marks as drawn from the level tables
// ("level") or for the hosts' dialogs ("host").
//
//   asset_art --sizes assets/sizes.txt --motifs assets/pictures/motifs.svg --out DIR
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "AssetTable.h"
#include "Decorations.h"
#include "HostArt.h"
#include "LevelArt.h"
#include "LevelTables.h"
#include "Theme.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string defsOf(const std::string& svg, const std::string& path) {
  const auto begin = svg.find("<defs>");
  const auto end = svg.find("</defs>");
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    throw std::runtime_error(path + ": no <defs> element");
  }
  return svg.substr(begin + 6, end - begin - 6);
}

// The drawing of `name`, or an empty string when no level picture has that name.
std::string drawingOf(const assets::PictureEntry& entry, const std::string& motifs) {
  for (const auto& theme : art::allThemes()) {
    if (entry.name == theme.backgroundName) {
      return art::backgroundSvg(theme, entry.width, entry.height);
    }
    for (const art::Motif& motif : theme.motifs) {
      if (entry.name == art::motifPictureName(motif.id)) {
        return art::motifSvg(motif.id, entry.width, entry.height, motifs);
      }
    }
  }
  for (int level = 1; level <= kLevelCount; ++level) {
    const std::string n = std::to_string(level);
    if (entry.name == "Level" + n + "road.png") {
      return art::roadSvg(level, entry.width, entry.height);
    }
    if (entry.name == "road" + n + "border.png") {
      return art::borderSvg(level, entry.width, entry.height);
    }
    if (entry.name == "Level" + n + "objects.png") {
      return art::objectsSvg(level, entry.width, entry.height, motifs);
    }
    if (entry.name == "Level" + n + "panel.png") {
      return art::panelSvg(level, entry.width, entry.height, motifs);
    }
  }
  return {};
}

void run(const std::string& sizesPath, const std::string& motifsPath, const std::string& outDir) {
  const auto table = assets::readPictureTable(sizesPath);
  const std::string motifs = defsOf(readFile(motifsPath), motifsPath);
  for (const auto& entry : table) {
    if (entry.source != "level" && entry.source != "host") continue;
    const std::string svg = entry.source == "host"
                                ? art::hostSvg(entry.name, entry.width, entry.height)
                                : drawingOf(entry, motifs);
    if (svg.empty()) {
      throw std::runtime_error(entry.name + ": no " + entry.source + " drawing of that name");
    }
    const std::string path = outDir + "/" + entry.name.substr(0, entry.name.size() - 4) + ".svg";
    std::ofstream out(path, std::ios::binary);
    out << svg;
    if (!out) throw std::runtime_error(path + ": cannot write");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string sizes, motifs, out;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--sizes")
      sizes = argv[i + 1];
    else if (flag == "--motifs")
      motifs = argv[i + 1];
    else if (flag == "--out")
      out = argv[i + 1];
  }
  if (sizes.empty() || motifs.empty() || out.empty()) {
    std::cerr << "usage: asset_art --sizes SIZES.txt --motifs MOTIFS.svg --out DIR\n";
    return 2;
  }
  try {
    run(sizes, motifs, out);
  } catch (const std::exception& error) {
    std::cerr << "asset_art: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

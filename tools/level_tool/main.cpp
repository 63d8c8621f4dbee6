// level_tool: lays out the levels from their sketches and writes their guide-point tables.
//   level_tool generate <sketch-dir> <output.cpp>   the C++ tables
//   level_tool preview <sketch-dir> <output-dir>    one levelN.svg per level, for authors
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Sketch.h"
#include "TableSource.h"

namespace {

std::vector<GuidePoint> layOut(const std::string& directory, int level) {
  const std::string path = directory + "/level" + std::to_string(level) + ".txt";
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  const Sketch sketch = parseSketch(in, path);
  if (sketch.level != level) throw std::runtime_error(path + ": sketches another level");
  try {
    return layOutLevel(sketch, levelSummary(level));
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(path + ": " + error.what());
  }
}

void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: %s generate <sketch-dir> <output.cpp>\n"
                 "       %s preview <sketch-dir> <output-dir>\n",
                 argv[0], argv[0]);
    return 2;
  }
  const std::string command = argv[1];
  try {
    if (command == "generate") {
      std::vector<std::vector<GuidePoint>> levels;
      for (int level = 1; level <= kLevelCount; ++level) levels.push_back(layOut(argv[2], level));
      write(argv[3], guidePointSource(levels));
    } else if (command == "preview") {
      for (int level = 1; level <= kLevelCount; ++level) {
        write(std::string(argv[3]) + "/level" + std::to_string(level) + ".svg",
              levelPreviewSvg(levelSummary(level), layOut(argv[2], level)));
      }
    } else {
      std::fprintf(stderr, "%s: unknown command \"%s\"\n", argv[0], command.c_str());
      return 2;
    }
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

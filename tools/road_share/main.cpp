// road-share: the links of the roads of a .footprints file, as the grown-ups' corner shares
// them, and the QR picture of the first one, for documents and posters.
//
//   road-share FILE.footprints ADDRESS [--qr OUT.png]
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "FootprintsFile.h"
#include "QrPicture.h"
#include "RoadCode.h"
#include "RoadLink.h"
#include "engine/PngCodec.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: road-share FILE.footprints ADDRESS [--qr OUT.png]\n");
  return 2;
}

bool writeQr(const std::string& link, const std::string& path) {
  const std::optional<engine::PixelImage> picture = sharing::qrPicture(link, 1);
  const auto png = picture ? engine::encodePng(*picture) : std::nullopt;
  if (!png) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--qr")) return usage();
  const sharing::FootprintsRead read = sharing::readFootprintsFile(args[0]);
  if (read.error != sharing::FootprintsError::None) {
    std::fprintf(stderr, "road-share: %s: %s\n", args[0].c_str(),
                 sharing::describeFootprintsFault(read).c_str());
    return 1;
  }
  std::vector<std::string> links;
  for (const DrawnRoad& road : read.roads) {
    links.push_back(sharing::roadLink(args[1], sharing::encodeRoadCode(road).value_or("")));
    std::printf("%s\n", links.back().c_str());
  }
  if (args.size() == 4 && !writeQr(links.front(), args[3])) {
    std::fprintf(stderr, "road-share: no QR picture of the link could be written to %s\n",
                 args[3].c_str());
    return 1;
  }
  return 0;
}

#include "LevelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Decorations.h"
#include "LevelDef.h"
#include "LevelGeometry.h"
#include "SplitMix.h"

namespace art {
namespace {

std::string num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

uint64_t seedOf(const char* text) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  for (; *text; ++text) hash = (hash ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
  return hash;
}

std::string svgOpen(int width, int height) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) +
         " " + std::to_string(height) + "\">\n";
}

std::string groundFragment(const Theme& theme, uint64_t seed) {
  SplitMix random(seed);
  std::ostringstream out;
  out << "<rect width=\"1024\" height=\"768\" fill=\"" << theme.ground << "\"/>\n";
  for (int i = 0; i < 26; ++i) {
    const double x = random.uniform(-60, 1084);
    const double y = random.uniform(-40, 808);
    const char* colour = i % 2 ? theme.groundLight : theme.groundDark;
    out << "<ellipse cx=\"" << num(x) << "\" cy=\"" << num(y) << "\" rx=\""
        << num(random.uniform(60, 150)) << "\" ry=\"" << num(random.uniform(30, 70)) << "\" fill=\""
        << colour << "\" opacity=\"0.45\"/>\n";
  }
  for (int i = 0; i < 90; ++i) {
    const double x = random.uniform(0, 1024);
    const double y = random.uniform(0, 768);
    if (x < 140 && y < 140) continue;  // calm under the settings and Home buttons
    if (i % 3 == 0) {
      out << "<circle cx=\"" << num(x) << "\" cy=\"" << num(y) << "\" r=\""
          << num(random.uniform(2, 3.5)) << "\" fill=\"" << theme.detail
          << "\" opacity=\"0.8\"/>\n";
    } else {
      out << "<path d=\"M" << num(x - 5) << " " << num(y) << " L" << num(x - 1) << " " << num(y - 9)
          << " M" << num(x) << " " << num(y) << " L" << num(x + 1) << " " << num(y - 11) << " M"
          << num(x + 5) << " " << num(y) << " L" << num(x + 3) << " " << num(y - 8)
          << "\" stroke=\"" << theme.groundDark
          << "\" stroke-width=\"2.5\" stroke-linecap=\"round\" fill=\"none\"/>\n";
    }
  }
  return out.str();
}

// The road as one path of all edges plus a dot on every point, so lone points show too.
std::string roadPath(const Road& road, const PictureFrame& frame) {
  std::ostringstream d;
  for (const auto& e : road.edges) {
    d << "M" << num(frame.px(e.a.x)) << " " << num(frame.py(e.a.y)) << " L" << num(frame.px(e.b.x))
      << " " << num(frame.py(e.b.y)) << " ";
  }
  for (const auto& p : road.points) {
    d << "M" << num(frame.px(p.x)) << " " << num(frame.py(p.y)) << " l0 0 ";
  }
  return d.str();
}

std::string band(const std::string& path, const char* colour, double width) {
  return "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
         num(width) + "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
}

std::string roadFragment(int level, const PictureFrame& frame) {
  const Theme& theme = themeOfLevel(level);
  const std::string path = roadPath(roadOfLevel(level), frame);
  return band(path, theme.roadRim, kRoadWidth) + band(path, theme.roadFill, kRoadWidth - 8);
}

std::string decorationsFragment(int level, const PictureFrame& frame) {
  std::ostringstream out;
  for (const auto& d : decorationsOfLevel(level)) {
    out << "<use href=\"#" << d.motif << "\" transform=\"translate(" << num(frame.px(d.centre.x))
        << " " << num(frame.py(d.centre.y)) << ") scale(" << num(d.radius / kMotifRadius)
        << ")\"/>\n";
  }
  return out.str();
}

// The miniature's marker dot: a disc hanging 22 units down the marker from its anchor.
constexpr double kMarkerDotRadius = 22.0;
constexpr double kMarkerDotOutline = 6.0;

LevelPoint markerDotCentre(LevelPoint anchor, int rotation) {
  const double radians = rotation * std::numbers::pi / 180.0;
  return {static_cast<float>(anchor.x - kMarkerDotRadius * std::sin(radians)),
          static_cast<float>(anchor.y - kMarkerDotRadius * std::cos(radians))};
}

std::string markerDot(LevelMarker marker, const PictureFrame& frame, const char* colour) {
  const LevelPoint c = markerDotCentre(marker.position, marker.angle);
  return "<circle cx=\"" + num(frame.px(c.x)) + "\" cy=\"" + num(frame.py(c.y)) + "\" r=\"" +
         num(kMarkerDotRadius) + "\" fill=\"" + colour + "\" stroke=\"#FFFFFF\" stroke-width=\"" +
         num(kMarkerDotOutline) + "\"/>\n";
}

// Distance from `p` to the nearest painted road or marker dot of the miniature (layer units).
double distanceToPainted(int level, const Road& road, LevelPoint p) {
  double best = distanceToRoadCentre(road, p) - kRoadWidth / 2;
  const LevelDef& def = *levelDef(level);
  for (const LevelMarker& marker : {def.start, def.finish}) {
    const LevelPoint c = markerDotCentre(marker.position, marker.angle);
    best =
        std::min(best, std::hypot(p.x - c.x, p.y - c.y) - kMarkerDotRadius - kMarkerDotOutline / 2);
  }
  return best;
}

// Where the miniature stands in the panel: `scale` panel pixels per layer unit, its top-left
// corner at (left, top); the layer shows 9 units lower, as on the screen.
struct Miniature {
  double left;
  double top;
  double width;
  double height;
  double scale;
  LevelPoint layerAt(double x, double y) const {
    return {static_cast<float>((x - left) / scale),
            static_cast<float>(768.0 - kLayerOffsetY - (y - top) / scale)};
  }
};

// The level number's badge, in panel pixels, radius without its outline.
struct Badge {
  double x;
  double y;
  double radius;
};
constexpr double kBadgeMaxRadius = 58.0;
constexpr double kBadgeMinRadius = 44.0;
constexpr double kBadgeOutline = 7.0;
constexpr double kBadgeAir = 4.0;
// The badge hugs the frame: its centre at most this far in from the miniature's edge.
constexpr double kBadgeMaxInset = 72.0;

// The biggest badge, up to kBadgeMaxRadius, that hides no road and no marker, as close to a corner
// of the miniature as it can stand.
Badge placeBadge(int level, const Miniature& board) {
  const Road road = roadOfLevel(level);
  Badge best{0, 0, 0};
  double bestCorner = 0;
  for (double y = board.top; y <= board.top + board.height; y += 3) {
    for (double x = board.left; x <= board.left + board.width; x += 3) {
      const double inset = std::min({x - board.left, board.left + board.width - x, y - board.top,
                                     board.top + board.height - y});
      if (inset > kBadgeMaxInset) continue;
      const double clear = distanceToPainted(level, road, board.layerAt(x, y)) * board.scale;
      const double radius =
          std::min({kBadgeMaxRadius, clear - kBadgeOutline / 2 - kBadgeAir, inset + 6});
      const double corner = std::min(std::hypot(x - board.left, y - board.top),
                                     std::hypot(board.left + board.width - x, y - board.top));
      const double cornerBelow =
          std::min(std::hypot(x - board.left, board.top + board.height - y),
                   std::hypot(board.left + board.width - x, board.top + board.height - y));
      const double nearest = std::min(corner, cornerBelow);
      if (radius > best.radius + 0.5 || (radius > best.radius - 0.5 && nearest < bestCorner)) {
        best = {x, y, radius};
        bestCorner = nearest;
      }
    }
  }
  if (best.radius < kBadgeMinRadius) {
    throw std::runtime_error("level " + std::to_string(level) +
                             ": no room on the panel for the level number");
  }
  return best;
}

std::string badgeSvg(int level, const Badge& badge, const char* colour) {
  const double font = badge.radius * (level >= 10 ? 1.0 : 1.2);
  std::ostringstream out;
  out << "<circle cx=\"" << num(badge.x) << "\" cy=\"" << num(badge.y + 6) << "\" r=\""
      << num(badge.radius) << "\" fill=\"#2B2D42\" opacity=\"0.25\"/>\n"
      << "<circle cx=\"" << num(badge.x) << "\" cy=\"" << num(badge.y) << "\" r=\""
      << num(badge.radius) << "\" fill=\"" << colour << "\" stroke=\"#FFFFFF\" stroke-width=\""
      << num(kBadgeOutline) << "\"/>\n"
      << "<text x=\"" << num(badge.x) << "\" y=\"" << num(badge.y + font * 0.35)
      << "\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"" << num(font)
      << "\" text-anchor=\"middle\" fill=\"#FFFFFF\" stroke=\"#2B2D42\" stroke-width=\"8\""
      << " stroke-linejoin=\"round\" paint-order=\"stroke\">" << level << "</text>\n";
  return out.str();
}

}  // namespace

std::string backgroundSvg(const Theme& theme, int width, int height) {
  std::ostringstream out;
  out << svgOpen(width, height) << "<g transform=\"scale(" << num(width / 1024.0) << " "
      << num(height / 768.0) << ")\">\n"
      << groundFragment(theme, seedOf(theme.backgroundName)) << "</g>\n</svg>\n";
  return out.str();
}

std::string roadSvg(int level, int width, int height) {
  const PictureFrame frame{kRoadCentre, static_cast<double>(width), static_cast<double>(height)};
  return svgOpen(width, height) + roadFragment(level, frame) + "</svg>\n";
}

std::string borderSvg(int level, int width, int height) {
  const PictureFrame frame{kBorderCentre, static_cast<double>(width), static_cast<double>(height)};
  const std::string path = roadPath(roadOfLevel(level), frame);
  const std::string size =
      "width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"";
  std::ostringstream out;
  out << svgOpen(width, height) << "<defs><mask id=\"ring\" maskUnits=\"userSpaceOnUse\" x=\"0\" "
      << "y=\"0\" " << size << ">\n<rect " << size << " fill=\"#000000\"/>\n"
      << band(path, "#FFFFFF", kRoadWidth + 14) << band(path, "#000000", kRoadWidth - 2)
      << "</mask></defs>\n<rect " << size << " fill=\"" << themeOfLevel(level).border
      << "\" mask=\"url(#ring)\"/>\n</svg>\n";
  return out.str();
}

std::string objectsSvg(int level, int width, int height, const std::string& motifDefs) {
  const PictureFrame frame{kObjectsCentre, static_cast<double>(width), static_cast<double>(height)};
  return svgOpen(width, height) + "<defs>" + motifDefs + "</defs>\n" +
         decorationsFragment(level, frame) + "</svg>\n";
}

std::string motifSvg(const char* id, int width, int height, const std::string& motifDefs) {
  std::ostringstream out;
  out << svgOpen(width, height) << "<defs>" << motifDefs << "</defs>\n"
      << "<use href=\"#" << id << "\" transform=\"translate(" << num(width / 2.0) << " "
      << num(height / 2.0) << ") scale(" << num(width / (2 * kMotifRadius)) << ")\"/>\n</svg>\n";
  return out.str();
}

std::string panelSvg(int level, int width, int height, const std::string& motifDefs) {
  const Theme& theme = themeOfLevel(level);
  // The miniature shows the screen: the layer's content 9 units lower than its coordinates.
  const PictureFrame screen{{512.0f, static_cast<float>(384.0 - kLayerOffsetY)}, 1024, 768};
  const double inset = 20;
  const double scale = (width - 2 * inset) / 1024.0;
  const Miniature board{inset, (height - 6 - 768 * scale) / 2, width - 2 * inset, 768 * scale,
                        scale};
  std::ostringstream out;
  out << svgOpen(width, height) << "<defs>" << motifDefs
      << "<clipPath id=\"board\"><rect x=\"0\" y=\"0\" width=\"1024\" height=\"768\" rx=\"44\"/>"
      << "</clipPath></defs>\n"
      << "<rect x=\"2\" y=\"8\" width=\"" << width - 4 << "\" height=\"" << height - 10
      << "\" rx=\"36\" fill=\"#2B2D42\" opacity=\"0.25\"/>\n"
      << "<rect x=\"2\" y=\"2\" width=\"" << width - 4 << "\" height=\"" << height - 10
      << "\" rx=\"36\" fill=\"" << theme.accent << "\"/>\n"
      << "<rect x=\"9\" y=\"9\" width=\"" << width - 18 << "\" height=\"" << height - 24
      << "\" rx=\"30\" fill=\"none\" stroke=\"#FFFFFF\" stroke-width=\"4\"/>\n"
      << "<g transform=\"translate(" << num(board.left) << " " << num(board.top) << ") scale("
      << num(scale) << ")\" clip-path=\"url(#board)\">\n"
      << groundFragment(theme, seedOf(theme.backgroundName)) << roadFragment(level, screen)
      << decorationsFragment(level, screen) << markerDot(levelDef(level)->start, screen, "#3DBB5B")
      << markerDot(levelDef(level)->finish, screen, "#E23B4A") << "</g>\n"
      << badgeSvg(level, placeBadge(level, board), theme.accent) << "</svg>\n";
  return out.str();
}

}  // namespace art

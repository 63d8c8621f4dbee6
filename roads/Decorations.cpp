#include "Decorations.h"

#include <algorithm>
#include <cmath>

#include "SplitMix.h"

namespace art {
namespace {

// Decorations keep this far from the centre line: half the footprint's 48-unit tap box plus air.
constexpr double kRoadClearance = 24.0 + 6.0;
constexpr double kMarkerClearance = 6.0;
// Air between two decorations, so each reads as its own shape.
constexpr double kDecorationGap = 4.0;
// The objects picture covers layer x 0 to 1024 and y 0 to 768; the screen shows the layer from
// y 9 up (it stands 9 units low). Decorations stay whole inside both, this far from the edges.
constexpr double kBoardWidth = 1024.0;
constexpr double kBoardTop = 768.0;
constexpr double kBoardBottom = -kLayerOffsetY;
constexpr double kEdgeMargin = 4.0;
// The settings row unfolds along the top-left of the screen: 64-unit buttons centred at layer
// y 719 from x 47 to 399. Decorations keep out of the strip around it.
constexpr double kSettingsStripRight = 440.0;
constexpr double kSettingsStripBottom = 664.0;
// How many places are tried, and how many decorations a board holds at most.
constexpr int kAttempts = 6000;
constexpr std::size_t kMostDecorations = 26;

const char* pickMotif(const Theme& theme, SplitMix& random, double radius) {
  int total = 0;
  for (const auto& motif : theme.motifs) {
    if (radius >= motif.minRadius) total += motif.weight;
  }
  double pick = random.uniform(0, total);
  for (const auto& motif : theme.motifs) {
    if (radius < motif.minRadius) continue;
    pick -= motif.weight;
    if (pick < 0) return motif.id;
  }
  return nullptr;
}

// How far a decoration centred at `p` may reach before it leaves the visible board.
double roomInsideBoard(LevelPoint p) {
  return std::min({p.x - kEdgeMargin, kBoardWidth - kEdgeMargin - p.x,
                   kBoardTop - kEdgeMargin - p.y, p.y - kBoardBottom - kEdgeMargin});
}

// Distance from `p` to the settings strip (negative inside it).
double distanceToSettingsStrip(LevelPoint p) {
  const double dx = std::max(0.0, p.x - kSettingsStripRight);
  const double dy = std::max(0.0, kSettingsStripBottom - p.y);
  if (dx == 0 && dy == 0) return -1;
  return std::hypot(dx, dy);
}

}  // namespace

std::string motifPictureName(const char* id) {
  return std::string("Motif") + id + ".png";
}

std::vector<Decoration> placeDecorations(const Theme& theme, const Road& road,
                                         std::span<const LevelMarker> markers, std::uint64_t seed) {
  SplitMix random(seed);
  std::vector<Decoration> placed;
  for (int attempt = 0; attempt < kAttempts && placed.size() < kMostDecorations; ++attempt) {
    const LevelPoint p{static_cast<float>(random.uniform(20, 1004)),
                       static_cast<float>(random.uniform(24, 770))};
    double room = std::min({distanceToRoadCentre(road, p) - kRoadClearance,
                            distanceToMarkers(markers, p) - kMarkerClearance, roomInsideBoard(p),
                            distanceToSettingsStrip(p) - kEdgeMargin});
    for (const auto& other : placed) {
      room = std::min(room, std::hypot(p.x - other.centre.x, p.y - other.centre.y) - other.radius -
                                kDecorationGap);
    }
    const double radius = std::min(room, random.uniform(32, kMaxDecorationRadius));
    if (radius < 18) continue;
    if (const char* motif = pickMotif(theme, random, radius)) {
      placed.push_back({p, radius, motif});
    }
  }
  // Lower decorations stand in front of higher ones.
  std::sort(placed.begin(), placed.end(),
            [](const Decoration& a, const Decoration& b) { return a.centre.y > b.centre.y; });
  return placed;
}

std::vector<Decoration> decorationsOfLevel(int level) {
  const LevelDef& def = *levelDef(level);
  const LevelMarker markers[] = {def.start, def.finish};
  return placeDecorations(themeOfLevel(level), roadOfLevel(level), markers,
                          0xF007u * static_cast<std::uint64_t>(level) + 17);
}

}  // namespace art

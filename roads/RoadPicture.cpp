#include "RoadPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/RenderPicture.h"
#include "engine/Stage.h"

namespace road_pictures {
namespace {

constexpr float kBoardWidth = 1024.0f;
constexpr float kBoardHeight = 768.0f;
// The fill band is this much narrower than the rim band, as on the built roads.
constexpr float kRimWidth = 8.0f;
// Between two stamps a band's edge dips in by at most this much (pixels): under the pixel over
// which the disc's edge is smoothed, so it never shows.
constexpr float kMostDip = 0.25f;

// How far apart (design units) stamps of `diameter` stand at `density`: the chord of the disc at
// kMostDip inside its edge.
float stampSpacing(float diameter, float density) {
  const float radius = diameter * density / 2;
  return 2 * std::sqrt(2 * radius * kMostDip - kMostDip * kMostDip) / density;
}

engine::Color3 colourOf(const char* svgColour) {
  const unsigned long value = std::strtoul(svgColour + 1, nullptr, 16);
  return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value)};
}

// A white disc `diameter` design units across at `density`, its edge smoothed over a pixel.
std::shared_ptr<engine::Sprite> disc(float diameter, float density) {
  const float radius = diameter * density / 2;
  const int side = static_cast<int>(std::ceil(diameter * density)) + 2;
  engine::PixelImage image{
      side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side * side) * 4, 255)};
  const float centre = static_cast<float>(side) / 2;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const float d =
          std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
      const float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      image.rgba[static_cast<std::size_t>(y * side + x) * 4 + 3] =
          static_cast<std::uint8_t>(std::lround(cover * 255));
    }
  }
  auto texture = engine::Stage::instance().renderDevice()->createTextureFromPixels(image);
  if (!texture) return nullptr;
  texture->setDensity(density);
  auto sprite = engine::Sprite::createWithTexture(texture, "road stamp");
  if (sprite) sprite->setScale(density);
  return sprite;
}

void stampAt(engine::RenderPicture& picture, engine::Sprite& stamp, LevelPoint p, float density) {
  stamp.setPosition(p.x * density, p.y * density);
  picture.drawNode(stamp);
}

// One band: the stamp, `diameter` across, along every path and on every point.
void stampBand(engine::RenderPicture& picture, engine::Sprite& stamp, float diameter,
               const art::Road& paths, float density) {
  const float spacing = stampSpacing(diameter, density);
  for (const art::RoadEdge& edge : paths.edges) {
    const float length = std::hypot(edge.b.x - edge.a.x, edge.b.y - edge.a.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / spacing)));
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      stampAt(picture, stamp,
              {edge.a.x + t * (edge.b.x - edge.a.x), edge.a.y + t * (edge.b.y - edge.a.y)},
              density);
    }
  }
  for (LevelPoint p : paths.points) stampAt(picture, stamp, p, density);
}

// Stamps the road along `paths` into `picture` (the board at `density`); false when its stamps
// cannot be made.
bool stampRoad(engine::RenderPicture& picture, const art::Road& paths, engine::Color3 rimColour,
               engine::Color3 fillColour, float density) {
  auto rim = disc(kRoadWidth, density);
  auto fill = disc(kRoadWidth - kRimWidth, density);
  if (!rim || !fill) return false;
  rim->setColor(rimColour);
  fill->setColor(fillColour);
  picture.begin();
  stampBand(picture, *rim, kRoadWidth, paths, density);
  stampBand(picture, *fill, kRoadWidth - kRimWidth, paths, density);
  picture.end();
  return true;
}

}  // namespace

std::shared_ptr<engine::Sprite> drawRoad(const art::Road& paths, const art::Theme& theme,
                                         float density) {
  if (!engine::Stage::instance().renderDevice()) return nullptr;
  auto picture =
      engine::RenderPicture::create(static_cast<int>(std::lround(kBoardWidth * density)),
                                    static_cast<int>(std::lround(kBoardHeight * density)));
  // Kept by the texture to draw the road again when the device loses it.
  engine::PictureDrawing stamp =
      [paths, rim = colourOf(theme.roadRim), fill = colourOf(theme.roadFill),
       density](engine::RenderPicture& into) { return stampRoad(into, paths, rim, fill, density); };
  if (!picture || !stamp(*picture)) return nullptr;
  return engine::Sprite::createWithTexture(picture->texture(density, std::move(stamp)),
                                           "drawn road");
}

std::shared_ptr<engine::Node> decorate(const std::vector<art::Decoration>& placed) {
  auto board = engine::Node::create();
  board->setContentSize({kBoardWidth, kBoardHeight});
  board->setAnchorPoint({0.5f, 0.5f});
  for (const art::Decoration& decoration : placed) {
    auto sprite = engine::Sprite::create(art::motifPictureName(decoration.motif));
    if (!sprite) continue;
    sprite->setPosition(decoration.centre.x, decoration.centre.y);
    sprite->setScale(static_cast<float>(decoration.radius / art::kMaxDecorationRadius));
    board->addChild(sprite);
  }
  return board;
}

}  // namespace road_pictures

// The picture of a drawn road, drawn with the engine as the art draws the built roads: a rim band
// and a fill band stamped along every path into an off-screen picture at the density in use, the
// stamps as far apart as the band's edge allows without showing scallops.
#pragma once

#include <memory>
#include <vector>

#include "Decorations.h"
#include "LevelGeometry.h"
#include "Theme.h"
#include "engine/Node.h"

namespace road_pictures {

/// A sprite of the road along `paths` in `theme`'s rim and fill colours, covering the board
/// (1024 x 768 design units, its centre at the board's centre), `density` pixels per design unit;
/// null without a render device.
std::shared_ptr<engine::Sprite> drawRoad(const art::Road& paths, const art::Theme& theme,
                                         float density);

/// The decorations `placed` as sprites of their motif pictures, in a node covering the board as
/// drawRoad's sprite does; later ones stand in front.
std::shared_ptr<engine::Node> decorate(const std::vector<art::Decoration>& placed);

}  // namespace road_pictures

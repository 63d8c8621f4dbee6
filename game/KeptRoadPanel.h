// The level select's panel of a kept road, drawn from the road itself: its ground, its road, its
// decorations and markers in miniature, in a frame as big as the built levels' panels.
#pragma once

#include <memory>

#include "DrawnLevel.h"
#include "engine/Node.h"

/// The frame picture with the miniature under it, centred on the frame; the frame alone (with a
/// log line) when there is no device to draw the road with.
std::shared_ptr<engine::Sprite> createKeptRoadPanel(const DrawnLevel& level);

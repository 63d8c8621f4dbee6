// The level data's shared parts: guide points, design-space points and the road's measures.
// Each level's own facts are its definition (LevelDef.h).
#pragma once

/// One invisible guide point of a level: a footprint laid on `slot` stands at (x, y), turned
/// `angle` degrees clockwise (0, 90, 180 or 270).
struct GuidePoint {
  int slot;
  float x;
  float y;
  int angle;
};

/// A point in design units of the 1024 x 768 landscape design space, origin bottom-left.
struct LevelPoint {
  float x;
  float y;
};

inline constexpr int kLevelCount = 10;

/// Width of the drawn road in design units; a finger within half of it of a guide point's line
/// is on the road.
inline constexpr float kRoadWidth = 36.0f;

/// Trail footprints closer than this (design units) to a guide point make it taken.
inline constexpr float kOccupancyRadius = 10.0f;

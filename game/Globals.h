// State shared by every screen of the game. Nothing here is saved between runs.
#pragma once

#include <cstdint>

/// The level being played or shown: 1 to 10, the kept roads after them (the level select's last
/// page, the corner's, after those), or kTriedRoadLevel.
extern std::int32_t currentLevel;
/// True on a narrow screen (shorter side / longer side at most 0.7); set once at launch.
extern bool isNarrowScreen;
/// Horizontal offset in design units for items near the edges: 168 on narrow screens, else 0.
extern std::int32_t narrowScreenOffset;
/// Stars earned by the level just played: 3, 2 or 1; 0 until a level has been rated.
extern std::int32_t earnedStars;

/// Screen-fit factors: the window size in design units over the design size of its
/// orientation (both 1 in the landscape design space). Full-screen pictures take this scale.
float fitX();
float fitY();

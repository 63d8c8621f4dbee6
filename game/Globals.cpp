#include "Globals.h"

#include "engine/Stage.h"

std::int32_t currentLevel = 1;
bool isNarrowScreen = false;
std::int32_t narrowScreenOffset = 0;
std::int32_t earnedStars = 0;

float fitX() {
  const engine::Size window = engine::Stage::instance().view().windowSize();
  return window.width / (window.width < window.height ? 768.0f : 1024.0f);
}

float fitY() {
  const engine::Size window = engine::Stage::instance().view().windowSize();
  return window.height / (window.width > window.height ? 768.0f : 1024.0f);
}

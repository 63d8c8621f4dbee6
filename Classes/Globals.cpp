#include "Globals.h"

#include "engine/Stage.h"

std::int32_t Current_level = 1;
bool isIphone5 = false;
std::int32_t iphone5_Pos = 0;
bool isSoundOnOff = false;
bool isMusicOnOff = false;
std::int32_t is_star = 0;

float fitX() {
  const engine::Size window = engine::Stage::instance().view().windowSize();
  return window.width / (window.width < window.height ? 768.0f : 1024.0f);
}

float fitY() {
  const engine::Size window = engine::Stage::instance().view().windowSize();
  return window.height / (window.width > window.height ? 768.0f : 1024.0f);
}

#include "SoundSwitches.h"

#include "Globals.h"
#include "engine/Stage.h"

void applyEffectsSwitch() {
  engine::Stage::instance().audio().setEffectsVolume(isSoundOnOff ? 0.0f : 1.0f);
}

void applyMusicSwitch(float onVolume) {
  engine::Stage::instance().audio().setMusicVolume(isMusicOnOff ? 0.0f : onVolume);
}

void flipEffectsSwitch() {
  isSoundOnOff = !isSoundOnOff;
  applyEffectsSwitch();
}

void flipMusicSwitch() {
  isMusicOnOff = !isMusicOnOff;
  applyMusicSwitch();
}

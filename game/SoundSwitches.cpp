#include "SoundSwitches.h"

#include "Globals.h"
#include "engine/Stage.h"

void applyEffectsSwitch() {
  engine::Stage::instance().audio().setEffectsVolume(effectsMuted ? 0.0f : 1.0f);
}

void applyMusicSwitch(float onVolume) {
  engine::Stage::instance().audio().setMusicVolume(musicMuted ? 0.0f : onVolume);
}

void flipEffectsSwitch() {
  effectsMuted = !effectsMuted;
  applyEffectsSwitch();
}

void flipMusicSwitch() {
  musicMuted = !musicMuted;
  applyMusicSwitch();
}

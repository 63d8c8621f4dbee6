#include "GameSounds.h"

#include "engine/Stage.h"

bool effectsMuted = false;
bool musicMuted = false;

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

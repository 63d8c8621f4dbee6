// The effects and music switches that the title screen and the settings panel both show: each
// flips its flag (`effectsMuted`, `musicMuted`) and the volume follows the flag.
#pragma once

#include "GameSounds.h"

/// Sets the effects volume from `effectsMuted`: silent while off, full while on.
void applyEffectsSwitch();
/// Sets the music volume from `musicMuted`: silent while off, `onVolume` while on.
void applyMusicSwitch(float onVolume = kMusicVolume);
/// Flips the effects switch and applies it.
void flipEffectsSwitch();
/// Flips the music switch and applies it.
void flipMusicSwitch();

// The sounds more than one screen plays, and the effects and music switches that the title
// screen and the settings panel both show: each flips its flag and the volume follows the flag.
#pragma once

/// The click of every button and of the Back key.
inline constexpr const char* kClickSound = "click.mp3";
/// The background music, looped from launch.
inline constexpr const char* kBackgroundMusic = "BG.mp3";
/// The music's volume while its switch is on.
inline constexpr float kMusicVolume = 0.3f;
/// The music's volume while a board is up, until the Music button switches it on again.
inline constexpr float kBoardMusicVolume = 0.2f;

/// True while sound effects are switched off. Nothing here is saved between runs.
extern bool effectsMuted;
/// True while the background music is switched off.
extern bool musicMuted;

/// Sets the effects volume from `effectsMuted`: silent while off, full while on.
void applyEffectsSwitch();
/// Sets the music volume from `musicMuted`: silent while off, `onVolume` while on.
void applyMusicSwitch(float onVolume = kMusicVolume);
/// Flips the effects switch and applies it.
void flipEffectsSwitch();
/// Flips the music switch and applies it.
void flipMusicSwitch();

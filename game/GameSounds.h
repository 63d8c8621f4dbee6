// The sounds more than one screen plays and the volumes the switches give them.
#pragma once

/// The click of every button and of the Back key.
inline constexpr const char* kClickSound = "click.mp3";
/// The background music, looped from launch.
inline constexpr const char* kBackgroundMusic = "BG.mp3";
/// The music's volume while its switch is on.
inline constexpr float kMusicVolume = 0.3f;
/// The music's volume while a board is up, until the Music button switches it on again.
inline constexpr float kBoardMusicVolume = 0.2f;

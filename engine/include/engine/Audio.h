// Background music and sound effects. The front resolves file names, caches nothing itself
// (backends decode each file once), writes the trace and forwards to a backend.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

namespace engine {

/// What an audio backend does. Paths are full paths; a missing or undecodable file logs one line
/// and stays silent.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Replaces the music with `path`, looped or played once.
  virtual void playMusic(const std::string& path, bool loop) = 0;
  /// Stops, pauses and resumes the music; nothing when none plays.
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  /// 0 silent to 1 full.
  virtual void setMusicVolume(float volume) = 0;
  /// Plays an effect; returns its id (0 when nothing plays).
  virtual int playEffect(const std::string& path, bool loop, float pitch, float pan,
                         float gain) = 0;
  /// Pause, resume and stop every effect playing now.
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  virtual void stopAllEffects() = 0;
  /// 0 silent to 1 full; applies to effects already playing and to later ones.
  virtual void setEffectsVolume(float volume) = 0;
};

/// The audio service the game uses (through Stage::audio()).
class Audio {
 public:
  /// A front on `backend` (the recording one when null), both volumes full.
  explicit Audio(std::unique_ptr<AudioBackend> backend);
  /// Installs `backend` (the recording one when null); both volumes start again at full.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  /// The installed backend (tests read a recording one back).
  AudioBackend& backend() { return *backend_; }

  /// Plays `file` (looked up like any asset) as the background music.
  void playMusic(const std::string& file, bool loop);
  /// Stops, pauses and resumes the music.
  void stopMusic();
  void pauseMusic();
  void resumeMusic();
  /// Music volume, 0 silent to 1 full (clamped; not a number gives 0).
  void setMusicVolume(float volume);
  float musicVolume() const { return musicVolume_; }
  /// Plays the effect `file`; returns its id.
  int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                 float gain = 1.0f);
  /// Pause, resume and stop every effect playing now.
  void pauseAllEffects();
  void resumeAllEffects();
  void stopAllEffects();
  /// Effects volume, 0 silent to 1 full (clamped), for effects playing now and later ones.
  void setEffectsVolume(float volume);
  float effectsVolume() const { return effectsVolume_; }

 private:
  std::optional<std::string> soundPath(const std::string& file);

  std::unique_ptr<AudioBackend> backend_;
  std::set<std::string> reportedMissing_;
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
};

}  // namespace engine

// Audio asked for before the real backend is there, applied in order once it is.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/Audio.h"

namespace engine {

/// An audio backend standing in for one that is not there yet: a sound device still opening, a
/// browser that holds sound back until the player first touches the page. Until adopt() it keeps
/// the music (what plays, looped or not, paused or not), both volumes and the effect calls;
/// adopt() applies the volumes, then the music, then the effect calls in order, and every later
/// call goes straight through. Call on the main thread only.
class DeferredAudio : public AudioBackend {
 public:
  /// An effect asked for this long (game seconds) before the backend came is dropped rather
  /// than heard late; a looped one is kept, as it would still be sounding.
  static constexpr double kEffectLateness = 0.25;
  /// Effect calls kept meanwhile; the oldest go first.
  static constexpr std::size_t kMaxEffectCalls = 64;

  /// Takes over `backend` with what was asked for so far. A null backend keeps everything
  /// silent (nothing is applied, nothing plays later).
  void adopt(std::unique_ptr<AudioBackend> backend);
  /// True once adopt() was called.
  bool adopted() const { return adopted_; }

  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float volume) override;
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;

 private:
  struct Music {
    std::string path;
    bool loop = false;
    bool paused = false;
  };
  struct EffectCall {
    enum Kind { Play, Pause, Resume } kind = Play;
    std::string path;
    bool loop = false;
    float pitch = 1, pan = 0, gain = 1;
    double askedAt = 0;  ///< Game time of the call.
  };

  /// The backend to call now, or null while calls are kept.
  AudioBackend* open() const { return backend_.get(); }
  static EffectCall marker(EffectCall::Kind kind);
  void keep(EffectCall call);
  /// Effect calls in the order they were made, leaving out plays too old to be heard now.
  void replayEffects(AudioBackend& backend);

  bool adopted_ = false;
  std::unique_ptr<AudioBackend> backend_;
  std::optional<Music> music_;
  std::optional<float> musicVolume_;
  std::optional<float> effectsVolume_;
  std::deque<EffectCall> effectCalls_;
};

}  // namespace engine

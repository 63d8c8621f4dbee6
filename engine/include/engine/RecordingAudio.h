// An audio backend that plays nothing and keeps every call, in order, as a line of text. The
// stage uses it until a real backend is installed; tests read it back.
#pragma once

#include <string>
#include <vector>

#include "engine/Audio.h"

namespace engine {

class RecordingAudio : public AudioBackend {
 public:
  /// The calls so far, one line each: "playMusic PATH loop|once", "stopMusic", "pauseMusic",
  /// "resumeMusic", "setMusicVolume V", "playEffect PATH loop|once pitch P pan Q gain G",
  /// "pauseAllEffects", "resumeAllEffects", "stopAllEffects", "setEffectsVolume V" (numbers in
  /// their shortest form).
  const std::vector<std::string>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setMusicVolume(float volume) override;
  /// Ids count up from 1.
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void setEffectsVolume(float volume) override;

 private:
  std::vector<std::string> calls_;
  int lastEffectId_ = 0;
};

}  // namespace engine

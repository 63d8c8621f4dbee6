#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/DeferredAudio.h"
#include "engine/Log.h"
#include "engine/web/WebBackend.h"

// The page's half, in WebAudio.js.
extern "C" {
void ft_audio_start();
void ft_audio_preload(const char* path);
void ft_audio_play_music(const char* path, int loop);
void ft_audio_stop_music();
void ft_audio_pause_music();
void ft_audio_resume_music();
void ft_audio_music_volume(float volume);
int ft_audio_play_effect(const char* path, int loop, float pitch, float pan, float gain);
void ft_audio_pause_effects();
void ft_audio_resume_effects();
void ft_audio_stop_effects();
void ft_audio_effects_volume(float volume);

/// Heard from the page when `path` does not decode: it stays silent, as on the desktop.
EMSCRIPTEN_KEEPALIVE void ft_audio_undecodable(const char* path) {
  engine::log("Sound %s cannot be decoded: it stays silent", path);
}
}

namespace engine::web {

namespace {

class WebAudio final : public AudioBackend {
 public:
  void playMusic(const std::string& path, bool loop) override {
    ft_audio_play_music(path.c_str(), loop ? 1 : 0);
  }
  void stopMusic() override { ft_audio_stop_music(); }
  void pauseMusic() override { ft_audio_pause_music(); }
  void resumeMusic() override { ft_audio_resume_music(); }
  void setMusicVolume(float volume) override { ft_audio_music_volume(volume); }
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    return ft_audio_play_effect(path.c_str(), loop ? 1 : 0, pitch, pan, gain);
  }
  void pauseAllEffects() override { ft_audio_pause_effects(); }
  void resumeAllEffects() override { ft_audio_resume_effects(); }
  void stopAllEffects() override { ft_audio_stop_effects(); }
  void setEffectsVolume(float volume) override { ft_audio_effects_volume(volume); }
};

// Keeps the game's calls until the page's audio context runs, then plays through Web Audio.
class LockedAudio final : public DeferredAudio {
 public:
  LockedAudio() { current() = this; }
  ~LockedAudio() override {
    if (current() == this) current() = nullptr;
  }
  LockedAudio(const LockedAudio&) = delete;
  LockedAudio& operator=(const LockedAudio&) = delete;

  /// The one waiting for the page, if any.
  static LockedAudio*& current() {
    static LockedAudio* audio = nullptr;
    return audio;
  }
};

}  // namespace

std::unique_ptr<AudioBackend> createWebAudio(const std::vector<std::string>& sounds) {
  auto audio = std::make_unique<LockedAudio>();
  ft_audio_start();
  for (const std::string& path : sounds) ft_audio_preload(path.c_str());
  return audio;
}

}  // namespace engine::web

/// Heard from the page once its audio context runs (the player's first gesture).
extern "C" EMSCRIPTEN_KEEPALIVE void ft_audio_unlocked() {
  if (engine::web::LockedAudio* audio = engine::web::LockedAudio::current()) {
    audio->adopt(std::make_unique<engine::web::WebAudio>());
  }
}

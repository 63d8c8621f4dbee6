// Audio through SDL2_mixer: music streamed from its file, effects decoded whole into chunks.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <vector>

#include "engine/Log.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

namespace {

constexpr int kChannels = 32;

int mixerVolume(float volume) {
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

class MixerAudio : public AudioBackend {
 public:
  MixerAudio() : gains_(kChannels, 1.0f) { Mix_AllocateChannels(kChannels); }

  ~MixerAudio() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, chunk] : chunks_) {
      if (chunk) Mix_FreeChunk(chunk);
    }
    for (auto& [path, music] : music_) {
      if (music) Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void playMusic(const std::string& path, bool loop) override {
    Mix_Music* music = musicFor(path);
    if (!music) {
      Mix_HaltMusic();
      return;
    }
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
      log("audio: cannot play %s: %s", path.c_str(), Mix_GetError());
      return;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
  }

  void stopMusic() override { Mix_HaltMusic(); }
  void pauseMusic() override { Mix_PauseMusic(); }
  void resumeMusic() override { Mix_ResumeMusic(); }

  void setMusicVolume(float volume) override {
    musicVolume_ = volume;
    Mix_VolumeMusic(mixerVolume(volume));
  }

  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return 0;
    if (pitch != 1.0f && !pitchNoted_) {
      pitchNoted_ = true;
      log("audio: pitch changes are not supported; effects play at their own pitch");
    }
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) {
      if (channel >= 0) Mix_HaltChannel(channel);
      return 0;
    }
    gains_[channel] = gain;
    Mix_Volume(channel, mixerVolume(effectsVolume_ * gain));
    const float left = pan > 0 ? 1.0f - pan : 1.0f;
    const float right = pan < 0 ? 1.0f + pan : 1.0f;
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(left * 255)),
                   static_cast<Uint8>(std::lround(right * 255)));
    return ++lastEffectId_;
  }

  void pauseAllEffects() override {
    // SDL_mixer marks a paused channel with SDL's tick count, and a mark of 0 means "not
    // paused": a pause in the first millisecond after SDL starts would not hold.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    Mix_Pause(-1);
  }
  void resumeAllEffects() override { Mix_Resume(-1); }
  void stopAllEffects() override { Mix_HaltChannel(-1); }

  void setEffectsVolume(float volume) override {
    effectsVolume_ = volume;
    for (int channel = 0; channel < kChannels; ++channel) {
      Mix_Volume(channel, mixerVolume(volume * gains_[channel]));
    }
  }

 private:
  // Each file is opened (music) or decoded (effects) once; a failure is logged once and stays
  // silent afterwards.
  Mix_Music* musicFor(const std::string& path) {
    auto [entry, added] = music_.try_emplace(path, nullptr);
    if (added) {
      entry->second = Mix_LoadMUS(path.c_str());
      if (!entry->second) log("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
    }
    return entry->second;
  }

  Mix_Chunk* chunkFor(const std::string& path) {
    auto [entry, added] = chunks_.try_emplace(path, nullptr);
    if (added) {
      entry->second = Mix_LoadWAV(path.c_str());
      if (!entry->second) log("audio: cannot decode %s: %s", path.c_str(), Mix_GetError());
    }
    return entry->second;
  }

  std::map<std::string, Mix_Music*> music_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<float> gains_;  ///< Gain of the effect last started on each channel.
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  int lastEffectId_ = 0;
  bool pitchNoted_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> createMixerAudio(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no audio: ") + SDL_GetError();
    return nullptr;
  }
  if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
    error = std::string("no MP3 decoder in SDL2_mixer: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = std::string("cannot open the audio device: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<MixerAudio>();
}

}  // namespace engine::sdl

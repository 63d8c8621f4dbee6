// Audio through SDL2_mixer: music streamed from its file, effects decoded whole into chunks.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "AlsaErrors.h"
#include "engine/Log.h"
#include "engine/Trace.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

namespace {

constexpr int kChannels = 32;
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.0f;
// Resampled copies kept for replays; a copy still playing is never dropped.
constexpr std::size_t kPitchedCacheBytes = 4u << 20;

int mixerVolume(float volume) {
  return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

template <typename Sample>
float loadSample(const Uint8* at) {
  Sample value;
  std::memcpy(&value, at, sizeof value);
  return static_cast<float>(value);
}

template <typename Sample>
void storeSample(Uint8* at, float value) {
  Sample sample;
  if constexpr (std::is_floating_point_v<Sample>) {
    sample = value;
  } else {
    sample = static_cast<Sample>(std::lround(value));
  }
  std::memcpy(at, &sample, sizeof sample);
}

// Plays `in` `pitch` times faster: output frame i is read at input position i * pitch, linearly
// between its two neighbours (the last frame holds at the end). A straight blend of two samples
// stays within their range, so unsigned formats need no re-centring.
template <typename Sample>
void resampleFrames(const Uint8* in, std::size_t inFrames, Uint8* out, std::size_t outFrames,
                    int channels, double pitch) {
  const std::size_t frameBytes = sizeof(Sample) * static_cast<std::size_t>(channels);
  for (std::size_t i = 0; i < outFrames; ++i) {
    const double position = static_cast<double>(i) * pitch;
    const auto first = static_cast<std::size_t>(position);
    const std::size_t second = first + 1 < inFrames ? first + 1 : first;
    const auto weight = static_cast<float>(position - static_cast<double>(first));
    for (int c = 0; c < channels; ++c) {
      const std::size_t offset = sizeof(Sample) * static_cast<std::size_t>(c);
      const float a = loadSample<Sample>(in + first * frameBytes + offset);
      const float b = loadSample<Sample>(in + second * frameBytes + offset);
      storeSample<Sample>(out + i * frameBytes + offset, a + (b - a) * weight);
    }
  }
}

using ResampleFn = void (*)(const Uint8*, std::size_t, Uint8*, std::size_t, int, double);

// The resampler for a device sample format in this machine's byte order; null for others.
ResampleFn resamplerFor(SDL_AudioFormat format) {
  switch (format) {
    case AUDIO_U8:
      return resampleFrames<Uint8>;
    case AUDIO_S8:
      return resampleFrames<Sint8>;
    case AUDIO_U16SYS:
      return resampleFrames<Uint16>;
    case AUDIO_S16SYS:
      return resampleFrames<Sint16>;
    case AUDIO_S32SYS:
      return resampleFrames<Sint32>;
    case AUDIO_F32SYS:
      return resampleFrames<float>;
    default:
      return nullptr;
  }
}

struct FreeChunk {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};

// A resampled copy of a decoded effect. The chunk only points at `samples`; freeing it first
// also halts any channel still playing it.
struct PitchedChunk {
  std::string path;
  float pitch = 1.0f;
  std::vector<Uint8> samples;
  std::unique_ptr<Mix_Chunk, FreeChunk> chunk;
};

class MixerAudio : public AudioBackend {
 public:
  MixerAudio() : gains_(kChannels, 1.0f) { Mix_AllocateChannels(kChannels); }

  ~MixerAudio() override {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    pitchedIndex_.clear();
    pitched_.clear();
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
    pitch = usablePitch(path, pitch);
    if (pitch != 1.0f) chunk = pitchedChunk(path, *chunk, pitch);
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

  // `pitch` when it is a usable speed, clamped into kMinPitch..kMaxPitch; 1 when it is not a
  // positive number. One log line per file and pitch asked.
  float usablePitch(const std::string& path, float pitch) {
    if (std::isfinite(pitch) && pitch >= kMinPitch && pitch <= kMaxPitch) return pitch;
    const bool refused = !std::isfinite(pitch) || pitch <= 0.0f;
    const float played = refused ? 1.0f : (pitch < kMinPitch ? kMinPitch : kMaxPitch);
    const std::string asked = std::isnan(pitch) ? "nan" : Trace::number(pitch);
    if (notedPitches_.insert(path + '\n' + asked).second) {
      log("audio: pitch %s of %s %s; playing at %s", asked.c_str(), path.c_str(),
          refused ? "is not a speed" : "is out of range", Trace::number(played).c_str());
    }
    return played;
  }

  // The copy of `original` resampled to `pitch`, made on first use and kept in a small cache;
  // `original` itself when no copy can be made (logged once per file).
  Mix_Chunk* pitchedChunk(const std::string& path, Mix_Chunk& original, float pitch) {
    const auto key = std::make_pair(path, pitch);
    if (auto found = pitchedIndex_.find(key); found != pitchedIndex_.end()) {
      pitched_.splice(pitched_.begin(), pitched_, found->second);
      return found->second->chunk.get();
    }
    PitchedChunk copy = resampled(path, original, pitch);
    if (!copy.chunk) {
      if (unpitchedFiles_.insert(path).second) {
        log("audio: cannot change the pitch of %s: %s; playing at 1", path.c_str(), Mix_GetError());
      }
      return &original;
    }
    pitchedBytes_ += copy.samples.size();
    pitched_.push_front(std::move(copy));
    pitchedIndex_.emplace(key, pitched_.begin());
    trimPitchedCache();
    return pitched_.front().chunk.get();
  }

  PitchedChunk resampled(const std::string& path, const Mix_Chunk& original, float pitch) {
    PitchedChunk copy{path, pitch, {}, nullptr};
    int frequency = 0;
    int channels = 0;
    SDL_AudioFormat format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return copy;
    const ResampleFn resample = resamplerFor(format);
    if (!resample) {
      Mix_SetError("device sample format 0x%x", format);
      return copy;
    }
    const std::size_t frameBytes = SDL_AUDIO_BITSIZE(format) / 8u * static_cast<unsigned>(channels);
    const std::size_t inFrames = original.alen / frameBytes;
    const auto outFrames =
        static_cast<std::size_t>(std::ceil(static_cast<double>(inFrames) / pitch));
    if (inFrames == 0 || outFrames * frameBytes > SDL_MAX_UINT32) {
      Mix_SetError("no sound or too long a copy");
      return copy;
    }
    copy.samples.resize(outFrames * frameBytes);
    resample(original.abuf, inFrames, copy.samples.data(), outFrames, channels, pitch);
    copy.chunk.reset(
        Mix_QuickLoad_RAW(copy.samples.data(), static_cast<Uint32>(copy.samples.size())));
    return copy;
  }

  // Drops the least recently played copies, past the newest, while the cache is over its size;
  // copies still playing on a channel stay.
  void trimPitchedCache() {
    auto entry = pitched_.end();
    while (pitchedBytes_ > kPitchedCacheBytes && entry != std::next(pitched_.begin())) {
      --entry;
      if (isPlaying(entry->chunk.get())) continue;
      pitchedBytes_ -= entry->samples.size();
      pitchedIndex_.erase(std::make_pair(entry->path, entry->pitch));
      entry = pitched_.erase(entry);
    }
  }

  static bool isPlaying(Mix_Chunk* chunk) {
    for (int channel = 0; channel < kChannels; ++channel) {
      if (Mix_Playing(channel) && Mix_GetChunk(channel) == chunk) return true;
    }
    return false;
  }

  std::map<std::string, Mix_Music*> music_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::vector<float> gains_;  ///< Gain of the effect last started on each channel.
  float musicVolume_ = 1.0f;
  float effectsVolume_ = 1.0f;
  int lastEffectId_ = 0;
  std::list<PitchedChunk> pitched_;  ///< Most recently played first.
  std::map<std::pair<std::string, float>, std::list<PitchedChunk>::iterator> pitchedIndex_;
  std::size_t pitchedBytes_ = 0;
  std::set<std::string> notedPitches_;
  std::set<std::string> unpitchedFiles_;
};

}  // namespace

std::unique_ptr<AudioBackend> createMixerAudio(std::string& error) {
  // Without a sound card ALSA would print a screenful before SDL's one-line reason.
  keepAlsaErrorsQuiet();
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

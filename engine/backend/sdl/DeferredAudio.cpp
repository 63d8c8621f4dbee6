// An audio backend opened on a worker thread, so the first frame need not wait for the sound
// device (looking for a missing sound card alone can take a tenth of a second).
#include <SDL.h>

#include <atomic>
#include <deque>
#include <optional>
#include <thread>
#include <utility>

#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

namespace {

// An effect asked for this long (game seconds) before the device opened is dropped rather than
// heard late; a looped one is kept, as it would still be sounding.
constexpr double kEffectLateness = 0.25;
// Effect calls kept while the device opens; the oldest go first.
constexpr std::size_t kMaxEffectCalls = 64;

class DeferredAudio final : public AudioBackend {
 public:
  DeferredAudio(AudioOpener open, AudioFallback fallback) : fallback_(std::move(fallback)) {
    worker_ = std::thread([this, open = std::move(open)] {
      opening_ = open(openError_);
      // SDL frees what it keeps per thread (its error text) only for threads of its own.
      SDL_TLSCleanup();
      opened_.store(true, std::memory_order_release);
    });
    checkAtNextDraw();
  }

  ~DeferredAudio() override {
    // The opened backend is released here, on the thread that used it.
    if (worker_.joinable()) worker_.join();
  }

  DeferredAudio(const DeferredAudio&) = delete;
  DeferredAudio& operator=(const DeferredAudio&) = delete;

  void playMusic(const std::string& path, bool loop) override {
    if (AudioBackend* open = ready()) return open->playMusic(path, loop);
    music_ = Music{path, loop, false};
  }
  void stopMusic() override {
    if (AudioBackend* open = ready()) return open->stopMusic();
    music_.reset();
  }
  void pauseMusic() override {
    if (AudioBackend* open = ready()) return open->pauseMusic();
    if (music_) music_->paused = true;
  }
  void resumeMusic() override {
    if (AudioBackend* open = ready()) return open->resumeMusic();
    if (music_) music_->paused = false;
  }
  void setMusicVolume(float volume) override {
    if (AudioBackend* open = ready()) return open->setMusicVolume(volume);
    musicVolume_ = volume;
  }
  int playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
    if (AudioBackend* open = ready()) return open->playEffect(path, loop, pitch, pan, gain);
    keep(EffectCall{EffectCall::Play, path, loop, pitch, pan, gain, Stage::instance().time()});
    return 0;
  }
  void pauseAllEffects() override {
    if (AudioBackend* open = ready()) return open->pauseAllEffects();
    keep(marker(EffectCall::Pause));
  }
  void resumeAllEffects() override {
    if (AudioBackend* open = ready()) return open->resumeAllEffects();
    keep(marker(EffectCall::Resume));
  }
  void stopAllEffects() override {
    if (AudioBackend* open = ready()) return open->stopAllEffects();
    // Nothing asked for before a stop would still sound.
    effectCalls_.clear();
  }
  void setEffectsVolume(float volume) override {
    if (AudioBackend* open = ready()) return open->setEffectsVolume(volume);
    effectsVolume_ = volume;
  }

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

  static EffectCall marker(EffectCall::Kind kind) {
    EffectCall call;
    call.kind = kind;
    return call;
  }

  void keep(EffectCall call) {
    if (effectCalls_.size() == kMaxEffectCalls) effectCalls_.pop_front();
    effectCalls_.push_back(std::move(call));
  }

  // Effect calls in the order they were made, leaving out plays too old to be heard now.
  void replayEffects(AudioBackend& open) {
    const double now = Stage::instance().time();
    for (const EffectCall& call : effectCalls_) {
      if (call.kind == EffectCall::Pause) {
        open.pauseAllEffects();
      } else if (call.kind == EffectCall::Resume) {
        open.resumeAllEffects();
      } else if (call.loop || now - call.askedAt <= kEffectLateness) {
        open.playEffect(call.path, call.loop, call.pitch, call.pan, call.gain);
      }
    }
    effectCalls_.clear();
  }

  // The opened backend, taking it over (with what was asked for meanwhile) once the worker is
  // done; null while it is still opening.
  AudioBackend* ready() {
    if (adopted_) return backend_.get();
    if (!opened_.load(std::memory_order_acquire)) return nullptr;
    worker_.join();
    adopted_ = true;
    backend_ = opening_ ? std::move(opening_) : fallback_(openError_);
    if (!backend_) return nullptr;
    if (musicVolume_) backend_->setMusicVolume(*musicVolume_);
    if (effectsVolume_) backend_->setEffectsVolume(*effectsVolume_);
    if (music_) {
      backend_->playMusic(music_->path, music_->loop);
      if (music_->paused) backend_->pauseMusic();
    }
    music_.reset();
    replayEffects(*backend_);
    return backend_.get();
  }

  // Music asked for before the device opened starts at the first frame after it has, even when
  // the game makes no further audio call.
  void checkAtNextDraw() {
    Stage::instance().runAtNextDraw([this, alive = std::weak_ptr<char>(alive_)] {
      if (!alive.expired() && !ready() && !adopted_) checkAtNextDraw();
    });
  }

  AudioFallback fallback_;
  std::thread worker_;
  std::atomic<bool> opened_{false};
  std::unique_ptr<AudioBackend> opening_;  ///< Written by the worker before `opened_`.
  std::string openError_;                  ///< Likewise.
  bool adopted_ = false;                   ///< The worker is done and its result taken over.
  std::unique_ptr<AudioBackend> backend_;
  std::optional<Music> music_;
  std::optional<float> musicVolume_;
  std::optional<float> effectsVolume_;
  std::deque<EffectCall> effectCalls_;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace

std::unique_ptr<AudioBackend> createDeferredAudio(AudioOpener open, AudioFallback fallback) {
  return std::make_unique<DeferredAudio>(std::move(open), std::move(fallback));
}

}  // namespace engine::sdl

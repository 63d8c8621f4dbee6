/*
 * Holds sound requests until a backend is adopted, then brings that backend to the state the game
 * asked for. While open() gives a backend, calls go straight to it. Otherwise music and volumes
 * keep just their latest state, and effect calls queue up in order until adopt() plays them back.
 */
#include "engine/DeferredAudio.h"

#include <utility>

#include "engine/Stage.h"

namespace engine {

void DeferredAudio::adopt(std::unique_ptr<AudioBackend> backend) {
  // Only the first call counts, even if it brought null; a backend passed later is dropped.
  if (adopted_) return;
  adopted_ = true;
  backend_ = std::move(backend);
  if (!backend_) return;
  // Volumes first, so the music never starts louder than the game asked.
  if (musicVolume_) backend_->setMusicVolume(*musicVolume_);
  if (effectsVolume_) backend_->setEffectsVolume(*effectsVolume_);
  if (music_) {
    backend_->playMusic(music_->path, music_->loop);
    if (music_->paused) backend_->pauseMusic();
  }
  music_.reset();
  replayEffects(*backend_);
}

void DeferredAudio::playMusic(const std::string& path, bool loop) {
  if (AudioBackend* backend = open()) return backend->playMusic(path, loop);
  // Takes the place of an earlier track, and starts unpaused even if that one was paused.
  music_ = Music{path, loop, false};
}

void DeferredAudio::stopMusic() {
  if (AudioBackend* backend = open()) return backend->stopMusic();
  music_.reset();
}

void DeferredAudio::pauseMusic() {
  if (AudioBackend* backend = open()) return backend->pauseMusic();
  if (music_) music_->paused = true;
}

void DeferredAudio::resumeMusic() {
  if (AudioBackend* backend = open()) return backend->resumeMusic();
  if (music_) music_->paused = false;
}

void DeferredAudio::setMusicVolume(float volume) {
  if (AudioBackend* backend = open()) return backend->setMusicVolume(volume);
  musicVolume_ = volume;
}

int DeferredAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                              float gain) {
  if (AudioBackend* backend = open()) return backend->playEffect(path, loop, pitch, pan, gain);
  keep(EffectCall{EffectCall::Play, path, loop, pitch, pan, gain, Stage::instance().time()});
  // There is no effect number to give yet, and the replay ignores the one the backend returns, so
  // the caller cannot address this effect later.
  return 0;
}

void DeferredAudio::pauseAllEffects() {
  if (AudioBackend* backend = open()) return backend->pauseAllEffects();
  keep(marker(EffectCall::Pause));
}

void DeferredAudio::resumeAllEffects() {
  if (AudioBackend* backend = open()) return backend->resumeAllEffects();
  keep(marker(EffectCall::Resume));
}

void DeferredAudio::stopAllEffects() {
  if (AudioBackend* backend = open()) return backend->stopAllEffects();
  // Nothing asked for before a stop would still sound.
  effectCalls_.clear();
}

void DeferredAudio::setEffectsVolume(float volume) {
  if (AudioBackend* backend = open()) return backend->setEffectsVolume(volume);
  effectsVolume_ = volume;
}

// Only the kind matters here: the replay reads the other fields for Play calls alone.
DeferredAudio::EffectCall DeferredAudio::marker(EffectCall::Kind kind) {
  EffectCall call;
  call.kind = kind;
  return call;
}

void DeferredAudio::keep(EffectCall call) {
  // At the limit the oldest call makes room, be it an effect or a marker, so the latest requests
  // survive.
  if (effectCalls_.size() == kMaxEffectCalls) effectCalls_.pop_front();
  effectCalls_.push_back(std::move(call));
}

void DeferredAudio::replayEffects(AudioBackend& backend) {
  const double now = Stage::instance().time();
  // Order matters: a pause has to come after the effects it should hold and before those asked for
  // later.
  for (const EffectCall& call : effectCalls_) {
    if (call.kind == EffectCall::Pause) {
      backend.pauseAllEffects();
    } else if (call.kind == EffectCall::Resume) {
      backend.resumeAllEffects();
    } else if (call.loop || now - call.askedAt <= kEffectLateness) {
      // A loop would still be sounding, so its age does not matter; a one-shot older than
      // kEffectLateness is skipped.
      backend.playEffect(call.path, call.loop, call.pitch, call.pan, call.gain);
    }
  }
  effectCalls_.clear();
}

}  // namespace engine

/*
 * Stands between the game and an AudioBackend: each request is noted in the stage's trace, brought
 * into range and passed on. File names become full paths through the stage's file system before
 * the backend sees them. A null backend is replaced by a RecordingAudio, so backend_ is used
 * without a check.
 */
#include "engine/Audio.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/RecordingAudio.h"
#include "engine/Stage.h"

namespace engine {

namespace {

float clampVolume(float volume) {
  // Infinity counts as bad input and gives silence, not full volume; 1.7 gives 1.
  if (!std::isfinite(volume)) return 0.0f;
  return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

void record(const std::string& kind, const std::string& words) {
  Stage::instance().trace().record(kind, words);
}

std::unique_ptr<AudioBackend> orRecording(std::unique_ptr<AudioBackend> backend) {
  if (backend) return backend;
  return std::make_unique<RecordingAudio>();
}

}  // namespace

Audio::Audio(std::unique_ptr<AudioBackend> backend) : backend_(orRecording(std::move(backend))) {}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = orRecording(std::move(backend));
  // A new backend starts at full volume; so does the front, to stay in step with it.
  musicVolume_ = 1.0f;
  effectsVolume_ = 1.0f;
}

// One log line per missing name, however often the game asks for it.
std::optional<std::string> Audio::soundPath(const std::string& file) {
  auto path = Stage::instance().files().fullPathFor(file);
  // insert() runs only for a name that was not found, and its second is true just the first time.
  if (!path && reportedMissing_.insert(file).second) {
    log("audio: sound file %s not found", file.c_str());
  }
  return path;
}

void Audio::playMusic(const std::string& file, bool loop) {
  record("music", "play " + file + (loop ? " loop" : " once"));
  if (auto path = soundPath(file)) {
    backend_->playMusic(*path, loop);
  } else {
    // A missing track still ends the one playing, so the old music does not run on in its place.
    backend_->stopMusic();
  }
}

void Audio::stopMusic() {
  record("music", "stop");
  backend_->stopMusic();
}

void Audio::pauseMusic() {
  record("music", "pause");
  backend_->pauseMusic();
}

void Audio::resumeMusic() {
  record("music", "resume");
  backend_->resumeMusic();
}

void Audio::setMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  // The trace gets the clamped value, the same one the backend gets.
  record("music", "volume " + Trace::number(musicVolume_));
  backend_->setMusicVolume(musicVolume_);
}

int Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  record("effect", "play " + file);
  auto path = soundPath(file);
  // 0 means no effect was started; the trace has the request even so.
  if (!path) return 0;
  if (!std::isfinite(pitch) || pitch <= 0.0f) pitch = 1.0f;
  // Pan runs from -1 to 1: 3 becomes 1, while NaN or infinity goes to the middle, 0.
  pan = std::isfinite(pan) ? (pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan)) : 0.0f;
  return backend_->playEffect(*path, loop, pitch, pan, clampVolume(gain));
}

void Audio::pauseAllEffects() {
  record("effects", "pause");
  backend_->pauseAllEffects();
}

void Audio::resumeAllEffects() {
  record("effects", "resume");
  backend_->resumeAllEffects();
}

void Audio::stopAllEffects() {
  record("effects", "stop");
  backend_->stopAllEffects();
}

void Audio::setEffectsVolume(float volume) {
  effectsVolume_ = clampVolume(volume);
  record("effects", "volume " + Trace::number(effectsVolume_));
  backend_->setEffectsVolume(effectsVolume_);
}

}  // namespace engine

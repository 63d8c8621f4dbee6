#include "engine/RecordingAudio.h"

#include "engine/Trace.h"

namespace engine {

namespace {

const char* loopWord(bool loop) {
  return loop ? "loop" : "once";
}

}  // namespace

void RecordingAudio::playMusic(const std::string& path, bool loop) {
  calls_.push_back("playMusic " + path + " " + loopWord(loop));
}

void RecordingAudio::stopMusic() {
  calls_.push_back("stopMusic");
}

void RecordingAudio::pauseMusic() {
  calls_.push_back("pauseMusic");
}

void RecordingAudio::resumeMusic() {
  calls_.push_back("resumeMusic");
}

void RecordingAudio::setMusicVolume(float volume) {
  calls_.push_back("setMusicVolume " + Trace::number(volume));
}

int RecordingAudio::playEffect(const std::string& path, bool loop, float pitch, float pan,
                               float gain) {
  calls_.push_back("playEffect " + path + " " + loopWord(loop) + " pitch " + Trace::number(pitch) +
                   " pan " + Trace::number(pan) + " gain " + Trace::number(gain));
  return ++lastEffectId_;
}

void RecordingAudio::pauseAllEffects() {
  calls_.push_back("pauseAllEffects");
}

void RecordingAudio::resumeAllEffects() {
  calls_.push_back("resumeAllEffects");
}

void RecordingAudio::stopAllEffects() {
  calls_.push_back("stopAllEffects");
}

void RecordingAudio::setEffectsVolume(float volume) {
  calls_.push_back("setEffectsVolume " + Trace::number(volume));
}

}  // namespace engine

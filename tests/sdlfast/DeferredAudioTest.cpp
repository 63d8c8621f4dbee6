// Audio opened on a worker thread: what the game asks for while the device opens reaches it, in
// order, once it is open; late effects are dropped; a failed open falls back; no thread is left.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/RecordingAudio.h"
#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace {

using Calls = std::vector<std::string>;

// An opener held until `release`, handing over a recording backend (or failing).
class HeldOpener {
 public:
  explicit HeldOpener(bool succeeds) : succeeds_(succeeds), gate_(release_.get_future().share()) {}
  engine::sdl::AudioOpener opener() {
    return [this, gate = gate_](std::string& error) -> std::unique_ptr<engine::AudioBackend> {
      gate.wait();
      std::unique_ptr<engine::RecordingAudio> backend;
      if (succeeds_) {
        backend = std::make_unique<engine::RecordingAudio>();
        recording_ = backend.get();
      } else {
        error = "no sound card";
      }
      finished_.store(true);
      return backend;
    };
  }
  // Lets the open finish, then draws frames (the deferred backend checks at each) until
  // `takenUp` holds; false when it never does.
  bool release(const std::function<bool()>& takenUp) {
    release_.set_value();
    while (!finished_.load()) std::this_thread::yield();
    for (int frame = 0; frame < 5000; ++frame) {
      engine::Stage::instance().draw();
      if (takenUp()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  /// The opened backend; read it only after `release`.
  engine::RecordingAudio* recording() const { return recording_; }

 private:
  bool succeeds_;
  std::promise<void> release_;
  std::shared_future<void> gate_;
  std::atomic<bool> finished_{false};
  engine::RecordingAudio* recording_ = nullptr;
};

std::unique_ptr<engine::AudioBackend> noFallback(const std::string&) {
  return nullptr;
}

class DeferredAudio : public ::testing::Test {
 protected:
  void SetUp() override { engine::Stage::instance().reset(); }
  void TearDown() override { engine::Stage::instance().reset(); }
};

TEST_F(DeferredAudio, CallsBeforeTheOpenReachTheDeviceInOrderOnceItIsOpen) {
  HeldOpener held(true);
  auto audio = engine::sdl::createDeferredAudio(
      held.opener(), [](const std::string&) { return std::unique_ptr<engine::AudioBackend>(); });
  audio->setMusicVolume(0.3f);
  audio->playMusic("old.mp3", false);
  audio->playMusic("BG.mp3", true);
  audio->pauseMusic();
  audio->setEffectsVolume(0.5f);
  audio->playEffect("gone.mp3", false, 1, 0, 1);
  audio->stopAllEffects();
  audio->playEffect("title.mp3", false, 1.5f, -0.5f, 0.8f);
  audio->pauseAllEffects();
  audio->playEffect("hum.mp3", true, 1, 0, 1);

  // Taken up at a frame, with no further call from the game.
  ASSERT_TRUE(held.release([&held] { return !held.recording()->calls().empty(); }));
  EXPECT_EQ(held.recording()->calls(),
            (Calls{"setMusicVolume 0.3", "setEffectsVolume 0.5", "playMusic BG.mp3 loop",
                   "pauseMusic", "playEffect title.mp3 once pitch 1.5 pan -0.5 gain 0.8",
                   "pauseAllEffects", "playEffect hum.mp3 loop pitch 1 pan 0 gain 1"}));
  held.recording()->clear();
  audio->resumeMusic();
  EXPECT_NE(audio->playEffect("click.mp3", false, 1, 0, 1), 0);
  EXPECT_EQ(held.recording()->calls(),
            (Calls{"resumeMusic", "playEffect click.mp3 once pitch 1 pan 0 gain 1"}));
}

TEST_F(DeferredAudio, EffectsTooOldWhenTheDeviceOpensAreDroppedButLoopsStay) {
  engine::Stage& stage = engine::Stage::instance();
  HeldOpener held(true);
  auto audio = engine::sdl::createDeferredAudio(
      held.opener(), [](const std::string&) { return std::unique_ptr<engine::AudioBackend>(); });
  audio->playEffect("late.mp3", false, 1, 0, 1);
  audio->playEffect("wind.mp3", true, 1, 0, 1);
  for (int i = 0; i < 20; ++i) stage.step(1.0f / 60.0f);
  audio->playEffect("recent.mp3", false, 1, 0, 1);
  ASSERT_TRUE(held.release([&held] { return !held.recording()->calls().empty(); }));
  EXPECT_EQ(held.recording()->calls(), (Calls{"playEffect wind.mp3 loop pitch 1 pan 0 gain 1",
                                              "playEffect recent.mp3 once pitch 1 pan 0 gain 1"}));
}

TEST_F(DeferredAudio, AFailedOpenHandsTheKeptStateToTheFallback) {
  HeldOpener held(false);
  std::string reported;
  engine::RecordingAudio* fallback = nullptr;
  auto audio = engine::sdl::createDeferredAudio(held.opener(), [&](const std::string& error) {
    reported = error;
    auto backend = std::make_unique<engine::RecordingAudio>();
    fallback = backend.get();
    return backend;
  });
  audio->playMusic("BG.mp3", true);
  ASSERT_TRUE(held.release([&fallback] { return fallback != nullptr; }));
  audio->stopMusic();
  EXPECT_EQ(reported, "no sound card");
  EXPECT_EQ(fallback->calls(), (Calls{"playMusic BG.mp3 loop", "stopMusic"}));
}

// A recording backend that hands its calls over when it goes.
class LeavingAudio final : public engine::RecordingAudio {
 public:
  explicit LeavingAudio(std::optional<Calls>& callsWhenGone) : callsWhenGone_(callsWhenGone) {}
  ~LeavingAudio() override { callsWhenGone_ = calls(); }

 private:
  std::optional<Calls>& callsWhenGone_;
};

TEST_F(DeferredAudio, GoingAwayWhileTheDeviceOpensWaitsForItAndReleasesItUnused) {
  std::promise<void> release;
  std::optional<Calls> callsWhenGone;
  auto audio = engine::sdl::createDeferredAudio(
      [gate = release.get_future().share(), &callsWhenGone](std::string&) {
        gate.wait();
        return std::make_unique<LeavingAudio>(callsWhenGone);
      },
      noFallback);
  audio->playMusic("BG.mp3", true);
  // Released only once the main thread is inside the destructor (or nearly so).
  std::thread releaser([&release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release.set_value();
  });
  audio.reset();
  ASSERT_TRUE(callsWhenGone.has_value()) << "the opened backend outlived the deferred one";
  EXPECT_EQ(*callsWhenGone, Calls{}) << "a backend that was never taken up plays nothing";
  releaser.join();
  // A frame after the backend went must not reach it (the sanitizer build would see it).
  engine::Stage::instance().draw();
}

}  // namespace

// An audio backend opened on a worker thread, so the first frame need not wait for the sound
// device (looking for a missing sound card alone can take a tenth of a second).
#include "engine/DeferredAudio.h"

#include <SDL.h>

#include <atomic>
#include <thread>
#include <utility>

#include "engine/Stage.h"
#include "engine/sdl/SdlBackend.h"

namespace engine::sdl {

namespace {

// What the game asks for meanwhile is kept, and applied in order, by the core's DeferredAudio.
class OpeningAudio final : public DeferredAudio {
 public:
  OpeningAudio(AudioOpener open, AudioFallback fallback) : fallback_(std::move(fallback)) {
    worker_ = std::thread([this, open = std::move(open)] {
      opening_ = open(openError_);
      // SDL frees what it keeps per thread (its error text) only for threads of its own.
      SDL_TLSCleanup();
      opened_.store(true, std::memory_order_release);
    });
    checkAtNextDraw();
  }

  ~OpeningAudio() override {
    // A backend still opening is released here, unused, once the worker is done with it.
    if (worker_.joinable()) worker_.join();
  }

  OpeningAudio(const OpeningAudio&) = delete;
  OpeningAudio& operator=(const OpeningAudio&) = delete;

 private:
  // Takes the opened backend (or the fallback) over at the first frame after the worker is
  // done, so music asked for before starts then even when the game makes no further call.
  void checkAtNextDraw() {
    Stage::instance().runAtNextDraw([this, alive = std::weak_ptr<char>(alive_)] {
      if (alive.expired()) return;
      if (!opened_.load(std::memory_order_acquire)) return checkAtNextDraw();
      worker_.join();
      adopt(opening_ ? std::move(opening_) : fallback_(openError_));
    });
  }

  AudioFallback fallback_;
  std::thread worker_;
  std::atomic<bool> opened_{false};
  std::unique_ptr<AudioBackend> opening_;  ///< Written by the worker before `opened_`.
  std::string openError_;                  ///< Likewise.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace

std::unique_ptr<AudioBackend> createDeferredAudio(AudioOpener open, AudioFallback fallback) {
  return std::make_unique<OpeningAudio>(std::move(open), std::move(fallback));
}

}  // namespace engine::sdl

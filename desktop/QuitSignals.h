// SIGTERM and SIGINT end a headless run the way the exit dialog's "yes" does, so the launcher
// still saves the store and exits 0. (A window gets them from SDL as its quit event.)
#pragma once

#include <csignal>

#include "engine/HeadlessRunner.h"

namespace desktop {

/// While it lives, SIGTERM and SIGINT ask `runner` to quit; a signal that was ignored when it
/// was made (SIGINT for a background job) stays ignored. The previous handlers come back after.
class QuitSignals {
 public:
  explicit QuitSignals(engine::HeadlessRunner& runner);
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

 private:
  struct sigaction previousTerm_ {};
  struct sigaction previousInt_ {};
};

}  // namespace desktop

#include "QuitSignals.h"

#include <atomic>

namespace desktop {

namespace {

std::atomic<engine::HeadlessRunner*> signalled{nullptr};

extern "C" void askToQuit(int) {
  if (engine::HeadlessRunner* runner = signalled.load()) runner->requestQuit();
}

void catchUnlessIgnored(int signal, struct sigaction& previous) {
  sigaction(signal, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = askToQuit;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

QuitSignals::QuitSignals(engine::HeadlessRunner& runner) {
  signalled.store(&runner);
  catchUnlessIgnored(SIGTERM, previousTerm_);
  catchUnlessIgnored(SIGINT, previousInt_);
}

QuitSignals::~QuitSignals() {
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGINT, &previousInt_, nullptr);
  signalled.store(nullptr);
}

}  // namespace desktop

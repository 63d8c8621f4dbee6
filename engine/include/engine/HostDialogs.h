// The hosts' dialogs, drawn by the engine as a modal overlay of pictures (no words a child must
// read): the exit dialog and the share offer behind a grown-ups' gate. The hosts show them; the
// game's scenes never see them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Random.h"

namespace engine {

/// The grown-ups' sum: two two-digit numbers whose total has two digits too.
struct GateSum {
  int first = 0;
  int second = 0;
  int total() const { return first + second; }
};

/// A new sum from `random`: the first number of 10 to 89, the second of 10 to 99 less the
/// first, so the total is one of 20 to 99.
GateSum makeGateSum(Random& random);

/// The sums a host's gates ask, one after another from a seeded source: never the total just
/// asked, so an answer seen over a shoulder does not open the next gate.
class GateSums {
 public:
  explicit GateSums(std::uint64_t seed) : random_(seed) {}
  GateSum next();

 private:
  Random random_;
  int lastTotal_ = 0;
};

/// Shows the exit dialog above whatever runs: a door, a cross (no) and a tick (yes); Back is
/// no. `answer` hears once, after the dialog has gone.
void showExitDialog(std::function<void(bool yes)> answer);

/// Shows the share offer behind the gate: the picture being sent, the next sum of `sums`, a slot
/// for a two-digit answer, a keypad of the digits 0 to 9 with a clear key, and a cross. A host
/// seeds `sums` (from the platform's entropy unless the launch fixes a seed). Each press that
/// begins on a key after the offer opened and ends there types its digit (the clear key empties the
/// slot); the second digit ends the gate: the right total closes it and calls `send`, once; a wrong
/// one shakes the slot for 0.3 s, taking no key, then closes it and nothing is sent, so a gate
/// takes one answer and random tapping passes at most one in a hundred. The cross and Back close it
/// at any time, sending nothing.
void showShareGate(std::shared_ptr<GateSums> sums, std::function<void()> send);

/// Shows the grown-ups' gate the game opens: `picture` (what lies behind it) where the share
/// offer shows the picture being sent, the next sum of the stage's gate sums, the keypad and
/// the cross, answered as the share offer is; passed, it calls `passed`, once. Without gate sums
/// (no host handed any) it stays shut, with a log line.
void showGrownUpsGate(const std::string& picture, std::function<void()> passed);

/// The picture a host shows once the game has ended and cannot close its own window (a page):
/// a tap on it starts the game again.
inline constexpr const char* kPlayAgainPicture = "HostPlayAgain.png";

}  // namespace engine

// The hosts' dialogs, drawn by the engine as a modal overlay of pictures (no words a child must
// read): the exit dialog and the share offer behind a grown-ups' gate. The hosts show them; the
// game's scenes never see them.
#pragma once

#include <array>
#include <functional>

namespace engine {

class Random;

/// The grown-ups' sum: two two-digit numbers and three different answers, one of them right.
struct GateSum {
  int first = 0;
  int second = 0;
  std::array<int, 3> answers{};
  /// The index of first + second in `answers`.
  int right = 0;
};

/// A new sum from `random`: two numbers of 10 to 99, their sum, and two wrong answers a hasty
/// grown-up might give (one or ten off, or both), in a random order.
GateSum makeGateSum(Random& random);

/// Shows the exit dialog above whatever runs: a door, a cross (no) and a tick (yes); Back is
/// no. `answer` hears once, after the dialog has gone.
void showExitDialog(std::function<void(bool yes)> answer);

/// Shows the share offer behind the gate: the picture being sent, a new sum from the stage's
/// random source with its three answers, and a cross. Only a press that begins on the right
/// answer after the offer opened and ends there closes it and calls `send`, once; a wrong
/// answer, the cross or Back close it and nothing is sent.
void showShareGate(std::function<void()> send);

/// The picture a host shows once the game has ended and cannot close its own window (a page):
/// a tap on it starts the game again.
inline constexpr const char* kPlayAgainPicture = "HostPlayAgain.png";

}  // namespace engine

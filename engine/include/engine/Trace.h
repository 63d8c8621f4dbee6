// The event trace: one line per event, "TIME KIND WORDS...", time in seconds of game time with
// three decimals. Off unless a sink is set.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Trace {
 public:
  /// Sends every line (without newline) to `sink`; an empty function turns the trace off.
  void setSink(std::function<void(const std::string&)> sink) { sink_ = std::move(sink); }
  bool isOn() const { return static_cast<bool>(sink_); }
  /// Where a line's time comes from, in seconds of game time; without one every line says 0.
  void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
  /// Writes "TIME kind words".
  void record(const std::string& kind, const std::string& words);
  /// A number in its shortest form: 0, 0.3, 1, 168.
  static std::string number(double value);

 private:
  std::function<void(const std::string&)> sink_;
  std::function<double()> clock_;
};

}  // namespace engine

// The engine's seeded random source: the same seed gives the same numbers on every machine.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }
  void reseed(std::uint64_t seed);
  /// A uniform unsigned 32-bit number.
  std::uint32_t nextU32();
  /// A uniform float in [0, 1).
  float unit();
  /// A uniform float in [-1, 1].
  float minusOneToOne();

 private:
  std::uint64_t state_[2] = {};
};

}  // namespace engine

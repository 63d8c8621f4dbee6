#include "engine/Random.h"

namespace engine {

namespace {

// splitmix64: spreads any seed, even 0, over the whole state.
std::uint64_t splitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::reseed(std::uint64_t seed) {
  state_[0] = splitMix(seed);
  state_[1] = splitMix(seed);
}

// xoroshiro128+; the high bits are the good ones.
std::uint32_t Random::nextU32() {
  const std::uint64_t s0 = state_[0];
  std::uint64_t s1 = state_[1];
  const std::uint64_t result = s0 + s1;
  s1 ^= s0;
  state_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
  state_[1] = rotl(s1, 37);
  return static_cast<std::uint32_t>(result >> 32);
}

float Random::unit() {
  return static_cast<float>(nextU32() >> 8) * (1.0f / 16777216.0f);
}

float Random::minusOneToOne() {
  return static_cast<float>(nextU32() >> 8) * (2.0f / 16777215.0f) - 1.0f;
}

}  // namespace engine

/*
 * Folds the seed, layer index, stream id and, unless timeless, the time into one state word
 * through Mix in turn; each draw steps the state by a constant and mixes it.
 */
#include "random.h"

#include <cstring>

namespace svhost::expr {

uint64_t Mix(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

uint64_t Bits(double v) {
  if (v == 0.0) v = 0.0; // -0 and 0 seed alike
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

} // namespace

void RandomGenerator::Seed(double seed, bool timeless, int layer_index, uint64_t stream_id, double time) {
  uint64_t s = Mix(Bits(seed) + 0x9E3779B97F4A7C15ull);
  s = Mix(s ^ uint64_t(int64_t(layer_index)));
  s = Mix(s ^ stream_id);
  if (!timeless) s = Mix(s ^ Bits(time));
  state_ = s;
}

double RandomGenerator::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  // Keeping the top 53 bits and scaling by 2^-53 gives a multiple of 2^-53 below 1.
  return double(Mix(state_) >> 11) * (1.0 / 9007199254740992.0);
}

uint64_t StreamId(const std::string& stream) {
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : stream) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

} // namespace svhost::expr

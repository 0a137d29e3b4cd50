// The expressions' random numbers: a deterministic generator seeded from the
// expression's seed, the layer's index, the stream and (unless the seed is
// timeless) the time, so that every layer and stream draws its own sequence,
// the same every time the project is evaluated.
#pragma once

#include <cstdint>
#include <string>

namespace svhost::expr {

class RandomGenerator {
 public:
  // `stream_id` names the stream (StreamId); `time` is ignored when timeless.
  void Seed(double seed, bool timeless, int layer_index, uint64_t stream_id, double time);

  // The next number, uniform in [0, 1).
  double Next();

 private:
  uint64_t state_ = 0;
};

// SplitMix64's finaliser: spreads every input bit over the whole word. The
// random numbers and the noise both draw their bits through it.
uint64_t Mix(uint64_t z);

// A stable number for a stream's name (FNV-1a of its bytes).
uint64_t StreamId(const std::string& stream);

} // namespace svhost::expr

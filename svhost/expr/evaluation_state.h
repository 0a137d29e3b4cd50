// What both expression engines keep about the evaluations under way: the
// frame of each running evaluation, the evaluations waiting for deeper ones,
// the key of a remembered value, and the exceptions that unwind evaluations
// through the engine's natives.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "engine.h"
#include "random.h"

namespace svhost {

// Stops the evaluation that reached a loop of expressions, a budget or a
// nested failure, up to the outermost evaluation.
struct LoopError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct StopError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Unwinds an evaluation that needs a stream's value from deeper than the
// engine's own stack may go: the outermost evaluation computes that value
// first (it is remembered) and then runs again (see Impl::pending).
struct DeferError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace expr {

// A running evaluation.
struct Frame {
  Layer* layer;
  int slot;
  double time;
  RandomGenerator random;
  int layerIndex;
  uint64_t streamId;
  double seed;
  bool timeless; // seedRandom's second argument: the draws do not depend on the time
};

// A stream at a composition time.
struct Target {
  StreamRef stream;
  double time;
};

// A remembered value's key: the stream (layer and slot) and the time's bits.
struct MemoKey {
  A_long layer;
  int slot;
  uint64_t timeBits;
  bool operator==(const MemoKey& o) const { return layer == o.layer && slot == o.slot && timeBits == o.timeBits; }
};
struct MemoHash {
  size_t operator()(const MemoKey& k) const {
    uint64_t h = k.timeBits * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(uint32_t(k.layer)) << 20) ^ uint64_t(uint32_t(k.slot));
    return size_t(h ^ (h >> 29));
  }
};

} // namespace expr

} // namespace svhost

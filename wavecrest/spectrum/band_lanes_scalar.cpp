// The band recurrence one lane at a time: portable, and the fallback where no
// vector unit is known.
#include <cstring>

#include "spectrum/band_lanes_kernel.h"

namespace wavecrest::band_lanes {
namespace {

struct ScalarLanes {
  using T = double;
  static constexpr int kWidth = 1;
  static constexpr int kGroup = 16; // 16 bands per pass (measured best)
  static T Zero() { return 0.0; }
  static T Set1(double v) { return v; }
  static T Load(const double* p) { return *p; }
  static void Store(double* p, T v) { *p = v; }
  static T Add(T a, T b) { return a + b; }
  static T Sub(T a, T b) { return a - b; }
  static T Mul(T a, T b) { return a * b; }
  static T Abs(T a) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    bits &= ~(uint64_t{1} << 63);
    std::memcpy(&a, &bits, sizeof a);
    return a;
  }
};

} // namespace

void RunScalar(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double sums[kBandCount]) {
  RunLanes<ScalarLanes>(samples, frameCount, channel, lanes, sums);
}

} // namespace wavecrest::band_lanes

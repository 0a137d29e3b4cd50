// The band recurrence two lanes at a time with SSE2, which every x86-64
// processor has.
#if defined(__x86_64__)

#include <emmintrin.h>

#include "spectrum/band_lanes_kernel.h"

namespace wavecrest::band_lanes {
namespace {

struct Sse2Lanes {
  using T = __m128d;
  static constexpr int kWidth = 2;
  static constexpr int kGroup = 8; // 16 bands per pass (measured best)
  static T Zero() { return _mm_setzero_pd(); }
  static T Set1(double v) { return _mm_set1_pd(v); }
  static T Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, T v) { _mm_storeu_pd(p, v); }
  static T Add(T a, T b) { return _mm_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm_mul_pd(a, b); }
  static T Abs(T a) { return _mm_andnot_pd(_mm_set1_pd(-0.0), a); }
};

} // namespace

void RunSse2(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double sums[kBandCount]) {
  RunLanes<Sse2Lanes>(samples, frameCount, channel, lanes, sums);
}

} // namespace wavecrest::band_lanes

#endif

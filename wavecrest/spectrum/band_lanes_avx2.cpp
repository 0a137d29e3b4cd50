// The band recurrence four lanes at a time in 256-bit registers. Compiled with
// -mavx2 (see CMakeLists.txt); runs only where the processor reports AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "spectrum/band_lanes_kernel.h"

namespace wavecrest::band_lanes {
namespace {

struct Avx2Lanes {
  using T = __m256d;
  static constexpr int kWidth = 4;
  static constexpr int kGroup = 8; // all 32 bands in one pass: a few spills cost less than a second pass
  static T Zero() { return _mm256_setzero_pd(); }
  static T Set1(double v) { return _mm256_set1_pd(v); }
  static T Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, T v) { _mm256_storeu_pd(p, v); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static T Abs(T a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
};

} // namespace

void RunAvx2(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double sums[kBandCount]) {
  RunLanes<Avx2Lanes>(samples, frameCount, channel, lanes, sums);
}

} // namespace wavecrest::band_lanes

#endif

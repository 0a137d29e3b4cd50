// The band recurrence eight lanes at a time in 512-bit registers: all 32
// bands in one pass over the window. Compiled with -mavx512f (see
// CMakeLists.txt); runs only where the processor reports AVX-512F.
#if defined(__x86_64__)

#include <immintrin.h>

#include "spectrum/band_lanes_kernel.h"

namespace wavecrest::band_lanes {
namespace {

struct Avx512Lanes {
  using T = __m512d;
  static constexpr int kWidth = 8;
  static constexpr int kGroup = 4; // all 32 bands in one pass, in registers
  static T Zero() { return _mm512_setzero_pd(); }
  static T Set1(double v) { return _mm512_set1_pd(v); }
  static T Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, T v) { _mm512_storeu_pd(p, v); }
  static T Add(T a, T b) { return _mm512_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm512_mul_pd(a, b); }
  // Clears the sign bit in the integer domain (AVX-512F has no
  // floating-point and-not without DQ).
  static T Abs(T a) {
    return _mm512_castsi512_pd(_mm512_and_epi64(_mm512_castpd_si512(a), _mm512_set1_epi64(INT64_MAX)));
  }
};

} // namespace

void RunAvx512(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double sums[kBandCount]) {
  RunLanes<Avx512Lanes>(samples, frameCount, channel, lanes, sums);
}

} // namespace wavecrest::band_lanes

#endif

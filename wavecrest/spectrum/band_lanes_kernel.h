// The band recurrence over packed lanes, written once over a vector type and
// compiled once per instruction set. Only the band_lanes_<isa>.cpp files
// include this, each after defining its vector type V:
//
//   struct V {
//     using T = ...;                     // kWidth float64 lanes
//     static constexpr int kWidth, kGroup; // lanes per vector, vectors per pass
//     static T Zero(); static T Set1(double); static T Load(const double*);
//     static void Store(double*, T);
//     static T Add(T, T); static T Sub(T, T); static T Mul(T, T);
//     static T Abs(T);                   // clears the sign bit, as fabs does
//   };
//
// Everything here has internal linkage on purpose: each file is compiled
// with its own instruction-set flags, and the linker must never merge the
// copy built for one unit into the code path of another.
#pragma once

#include "spectrum/band_lanes.h"

namespace wavecrest::band_lanes {
namespace {

constexpr double kSampleScale = 3.0517578125e-05; // 2^-15: full scale of a 16-bit sample to 1.0

// The filter input x of one frame (left first in each frame).
struct LeftInput {
  static double Sample(const int16_t* frame) { return static_cast<double>(frame[0]); }
};
struct RightInput {
  static double Sample(const int16_t* frame) { return static_cast<double>(frame[1]); }
};
struct MixInput {
  static double Sample(const int16_t* frame) {
    return static_cast<double>(static_cast<int>(frame[0]) + static_cast<int>(frame[1])) * 0.5;
  }
};

// NV vectors of lanes over every frame. Per frame the sample is converted
// once and shared by all lanes; per lane, in this order:
//   low  = low + F * band
//   high = x * 2^-15 * q - low - band * q
//   band = band + high * F
//   sum  = sum + |band|
template <class V, int NV, class Input>
void RunGroup(const int16_t* samples, size_t frameCount, const double* F, const double* q, double* sums) {
  using T = typename V::T;
  T f[NV], damping[NV], low[NV], band[NV], sum[NV];
  // The loops over the NV vectors are unrolled so that every vector stays in
  // registers across frames.
#pragma GCC unroll 16
  for (int k = 0; k < NV; ++k) {
    f[k] = V::Load(F + k * V::kWidth);
    damping[k] = V::Load(q + k * V::kWidth);
    low[k] = band[k] = sum[k] = V::Zero();
  }
  for (size_t j = 0; j < frameCount; ++j) {
    const T xs = V::Set1(Input::Sample(samples + 2 * j) * kSampleScale);
#pragma GCC unroll 16
    for (int k = 0; k < NV; ++k) {
      low[k] = V::Add(low[k], V::Mul(f[k], band[k]));
      const T high = V::Sub(V::Sub(V::Mul(xs, damping[k]), low[k]), V::Mul(band[k], damping[k]));
      band[k] = V::Add(band[k], V::Mul(high, f[k]));
      sum[k] = V::Add(sum[k], V::Abs(band[k]));
    }
  }
#pragma GCC unroll 16
  for (int k = 0; k < NV; ++k) V::Store(sums + k * V::kWidth, sum[k]);
}

// Runs `vectors` (1..N) vectors in one pass, with the register count fixed at
// compile time.
template <class V, class Input, int N>
void RunPass(int vectors, const int16_t* samples, size_t frameCount, const double* F, const double* q, double* sums) {
  if constexpr (N > 1) {
    if (vectors < N) return RunPass<V, Input, N - 1>(vectors, samples, frameCount, F, q, sums);
  }
  RunGroup<V, N, Input>(samples, frameCount, F, q, sums);
}

template <class V, class Input>
void RunAllLanes(const int16_t* samples, size_t frameCount, const LaneSet& lanes, double* sums) {
  const int vectors = (lanes.count + V::kWidth - 1) / V::kWidth;
  for (int first = 0; first < vectors; first += V::kGroup) {
    const int offset = first * V::kWidth;
    const int pass = vectors - first < V::kGroup ? vectors - first : V::kGroup;
    RunPass<V, Input, V::kGroup>(pass, samples, frameCount, lanes.F + offset, lanes.q + offset, sums + offset);
  }
}

template <class V>
void RunLanes(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double* sums) {
  static_assert(kBandCount % V::kWidth == 0, "padded lanes must fill whole vectors");
  switch (channel) {
    case 1: return RunAllLanes<V, LeftInput>(samples, frameCount, lanes, sums);
    case 2: return RunAllLanes<V, RightInput>(samples, frameCount, lanes, sums);
    default: return RunAllLanes<V, MixInput>(samples, frameCount, lanes, sums);
  }
}

} // namespace
} // namespace wavecrest::band_lanes

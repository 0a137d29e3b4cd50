// The requested bands packed side by side into vector lanes, and the
// per-instruction-set runners of the band recurrence over them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "spectrum/analyze_spectrum.h" // kBandCount

namespace wavecrest::band_lanes {

// Lanes [0, count) hold the requested bands in order; lanes past `count` up
// to kBandCount hold F = q = 0.0, so that they compute zeros and can fill a
// vector. kBandCount is a multiple of every vector width.
struct LaneSet {
  int count = 0;
  double F[kBandCount] = {};
  double q[kBandCount] = {};
};

// Each runner sets sums[k] to the sum over all frames of |band| for lane k,
// for every k below `lanes.count` (lanes past it up to the vector width may
// be written as well). `channel` as in BandFilterSettings.
using Runner = void (*)(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes,
                        double sums[kBandCount]);

void RunScalar(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double sums[kBandCount]);
#if defined(__x86_64__)
void RunSse2(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double sums[kBandCount]);
void RunAvx2(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double sums[kBandCount]);
void RunAvx512(const int16_t* samples, size_t frameCount, int channel, const LaneSet& lanes, double sums[kBandCount]);
#endif

} // namespace wavecrest::band_lanes

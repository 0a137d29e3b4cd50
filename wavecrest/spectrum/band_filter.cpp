/*
 * Derives each band's filter coefficients and runs the bank. PackRequestedBands packs only the
 * requested bands into consecutive lanes, in band order. RunnerFor picks the implementation the
 * processor can run, and the runner leaves one sum per lane. FilterBands then walks the bands in
 * the same order to hand each sum back to its band, turning it into a level with the settings' log
 * and the gain. The best implementation is probed once and cached.
 */
#include "spectrum/band_filter.h"

#include <cmath>

#include "spectrum/band_lanes.h"

namespace wavecrest {

namespace {

constexpr double kFirstBandHz = 20.0;
// Band 1 is 20 * 1.240937761 ≈ 24.82 Hz.
constexpr double kBandRatio = 1.240937761;
constexpr double kPi = 3.141592654;                           // ten digits, as the filters were tuned with
constexpr double kInverseSampleRate = 2.2675736961451248e-05; // 1 / 44100

// The coefficients of the requested bands, with the settings' sine: computed
// for each window, since the sine is the host's.
band_lanes::LaneSet PackRequestedBands(const double levels[kBandCount], const BandFilterSettings& settings) {
  band_lanes::LaneSet lanes;
  for (int i = 0; i < kBandCount; ++i) {
    // Lane n holds the n-th requested band. FilterBands depends on this order to map sums back to
    // bands.
    if (levels[i] == 0.0) continue;
    lanes.F[lanes.count] = BandCoefficient(BandFrequency(i), settings.sin);
    lanes.q[lanes.count] = BandDamping(i, settings.Q);
    ++lanes.count;
  }
  return lanes;
}

band_lanes::Runner RunnerFor(BandFilterIsa isa) {
  // An unsupported request falls back to scalar. On builds that are not x86-64, every request
  // reaches the scalar runner through the default case.
  if (isa == BandFilterIsa::kAuto) isa = BestBandFilterIsa();
  if (!BandFilterIsaSupported(isa)) isa = BandFilterIsa::kScalar;
  switch (isa) {
#if defined(__x86_64__)
    case BandFilterIsa::kSse2: return band_lanes::RunSse2;
    case BandFilterIsa::kAvx2: return band_lanes::RunAvx2;
    case BandFilterIsa::kAvx512: return band_lanes::RunAvx512;
#endif
    default: return band_lanes::RunScalar;
  }
}

} // namespace

double BandFrequency(int band) {
  double f = kFirstBandHz;
  for (int i = 0; i < band; ++i) f = f * kBandRatio;
  return f;
}

double LibraryLog(double x) { return std::log(x); }
double LibrarySin(double x) { return std::sin(x); }

// Band 0: 2 * sin(20 * 3.141592654 / 44100) ≈ 2 * 0.0014248 ≈ 0.00285.
double BandCoefficient(double frequency, MathFunction sin) { return 2.0 * sin(frequency * kPi * kInverseSampleRate); }

double BandDamping(int band, double Q) {
  static constexpr double kTopBandLimit[3] = {0.79, 0.45, 0.18}; // bands 29, 30, 31
  if (band < kBandCount - 3) return Q;
  // Band 29 maps to index 0 (0.79) and band 31 to index 2 (0.18). A Q of 0.5 becomes 0.45 in band
  // 30 but stays 0.5 in band 29.
  const double limit = kTopBandLimit[band - (kBandCount - 3)];
  return Q > limit ? limit : Q;
}

// Q = 0.25 gives 0.4 * 2 = 0.8.
double LevelNorm(double Q) { return 0.4 * std::sqrt(1.0 / Q); }

const char* BandFilterIsaName(BandFilterIsa isa) {
  switch (isa) {
    case BandFilterIsa::kAuto: return "auto";
    case BandFilterIsa::kScalar: return "scalar";
    case BandFilterIsa::kSse2: return "sse2";
    case BandFilterIsa::kAvx2: return "avx2";
    case BandFilterIsa::kAvx512: return "avx512";
  }
  return "?";
}

bool BandFilterIsaSupported(BandFilterIsa isa) {
#if defined(__x86_64__)
  __builtin_cpu_init(); // may be asked before the processor model is set up by static initialisation
#endif
  switch (isa) {
    case BandFilterIsa::kAuto:
    case BandFilterIsa::kScalar: return true;
#if defined(__x86_64__)
    case BandFilterIsa::kSse2: return true;
    case BandFilterIsa::kAvx2: return __builtin_cpu_supports("avx2");
    case BandFilterIsa::kAvx512: return __builtin_cpu_supports("avx512f");
#endif
    default: return false;
  }
}

BandFilterIsa BestBandFilterIsa() {
  // A function-local static, so the probe runs once. Candidates are tried widest first, with
  // scalar as the last resort.
  static const BandFilterIsa best = [] {
    for (BandFilterIsa isa : {BandFilterIsa::kAvx512, BandFilterIsa::kAvx2, BandFilterIsa::kSse2})
      if (BandFilterIsaSupported(isa)) return isa;
    return BandFilterIsa::kScalar;
  }();
  return best;
}

std::vector<BandFilterIsa> SupportedBandFilterIsas() {
  std::vector<BandFilterIsa> isas;
  for (BandFilterIsa isa : {BandFilterIsa::kScalar, BandFilterIsa::kSse2, BandFilterIsa::kAvx2, BandFilterIsa::kAvx512})
    if (BandFilterIsaSupported(isa)) isas.push_back(isa);
  return isas;
}

void FilterBands(const StereoFrames& window, const BandFilterSettings& settings, double levels[kBandCount],
                 BandFilterIsa isa) {
  if (window.frameCount == 0) {
    // 1/n would not be finite: an empty window measures nothing.
    for (int i = 0; i < kBandCount; ++i) levels[i] = 0.0;
    return;
  }
  const band_lanes::LaneSet lanes = PackRequestedBands(levels, settings);
  // When nothing is requested, every entry is 0.0 and is left that way.
  if (lanes.count == 0) return;

  // Sized for all 32 bands; only the first lanes.count entries are filled.
  double sums[kBandCount];
  RunnerFor(isa)(window.samples, window.frameCount, settings.channel, lanes, sums);

  const double invN = 1.0 / static_cast<double>(window.frameCount);
  const double gain = LevelNorm(settings.Q) * settings.scale;
  int lane = 0;
  for (int i = 0; i < kBandCount; ++i) {
    if (levels[i] == 0.0) continue;
    // The mean absolute output is sum / n. For example, a mean of 1.718 gives log(2.718) ≈ 1, so
    // the level equals the gain: 0.8 at Q = 0.25 and scale 1.
    levels[i] = settings.log(sums[lane++] * invN + 1.0) * gain;
  }
}

} // namespace wavecrest

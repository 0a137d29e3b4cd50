// The band filter bank: 32 resonant state-variable band-pass filters run over
// a window of interleaved 16-bit stereo frames at 44.1 kHz, each reduced to a
// raw level (before zone weighting). Pure computation, no host types.
//
// The filters are independent, so the bank runs several bands side by side in
// the lanes of the widest vector unit the processor has. Every lane performs
// exactly the float64 operations of the one-band recurrence, in the same
// order, so the result is bit for bit that of running the bands one after
// another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spectrum/analyze_spectrum.h" // kBandCount

namespace wavecrest {

// Centre frequency of a band in Hz: 20 Hz for band 0, each next band the
// previous one times 1.240937761 (repeated multiplication).
double BandFrequency(int band);

// The logarithm and sine the bank computes with. The effect hands it its
// host's (the ANSI callbacks of in_data->utils), so that its levels are the
// same whichever C runtime the plug-in was built with: the runtimes of Linux
// and Windows differ in the last bit of log and sin for some arguments, which
// the falloff then carries into every later keyframe. Tests and benchmarks,
// which have no host, use the C library's.
using MathFunction = double (*)(double);
double LibraryLog(double x);
double LibrarySin(double x);

// The filter coefficient F = 2 sin(f * pi * 1/44100), with pi as 3.141592654.
double BandCoefficient(double frequency, MathFunction sin = LibrarySin);

// The damping of a band: Q, except that the three highest bands are limited
// to 0.79, 0.45 and 0.18 so that they stay stable.
double BandDamping(int band, double Q);

// The level normalisation 0.4 * sqrt(1 / Q).
double LevelNorm(double Q);

// Which implementation of the bank runs. kAuto picks the widest one the
// processor supports; the others are for tests and benchmarks.
enum class BandFilterIsa { kAuto, kScalar, kSse2, kAvx2, kAvx512 };

const char* BandFilterIsaName(BandFilterIsa isa);
bool BandFilterIsaSupported(BandFilterIsa isa);
// kAuto resolved for this processor.
BandFilterIsa BestBandFilterIsa();
// Every implementation this processor can run, narrowest first.
std::vector<BandFilterIsa> SupportedBandFilterIsas();

struct StereoFrames {
  const int16_t* samples; // left, right, left, right, ...
  size_t frameCount;
};

struct BandFilterSettings {
  int channel;  // 1 left, 2 right, anything else the mix (L + R) * 0.5
  double Q;     // resonance as set; also the damping of bands 0..28
  double scale; // the Scale parameter
  MathFunction log = LibraryLog;
  MathFunction sin = LibrarySin;
};

// `levels` is the request on entry: a band whose entry is exactly 0.0 is not
// computed (and costs nothing); any other value, NaN included, asks for it.
// On return each requested band holds ln(mean |band output| + 1) * norm * scale.
// A window without frames gives 0.0 in every band. An unsupported `isa`
// falls back to the scalar bank.
void FilterBands(const StereoFrames& window, const BandFilterSettings& settings, double levels[kBandCount],
                 BandFilterIsa isa = BandFilterIsa::kAuto);

} // namespace wavecrest

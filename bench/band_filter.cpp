// The band filter bank over one analysis window (0.15 s plus a tick at
// 44.1 kHz: 6615 frames): all 32 bands and 4 bands with each vector
// implementation the processor runs, against the plain band-after-band loop.
// Every run first checks that its result equals the plain loop's bit for bit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "reference_spectrum.h"
#include "spectrum/band_filter.h"
#include "test_signals.h"

namespace {

using wavecrest::BandFilterIsa;
using wavecrest::kBandCount;

constexpr size_t kWindowFrames = 6615;
constexpr int kChannel = 3; // mix
constexpr double kQ = 0x199A * 0x1p-16;

const svtest::StereoSamples& Window() {
  static const svtest::StereoSamples noise = svtest::Noise(kWindowFrames, 1234);
  return noise;
}

struct Request {
  double entries[kBandCount];
};

Request AllBands() {
  Request r{};
  for (double& e : r.entries) e = 1.0;
  return r;
}

Request FourBands() {
  Request r{};
  for (int b : {4, 11, 19, 27}) r.entries[b] = 1.0;
  return r;
}

void Baseline(const Request& request, double (&levels)[kBandCount]) {
  std::memcpy(levels, request.entries, sizeof levels);
  svtest::ReferenceBandLevels(Window().data(), kWindowFrames, kChannel, kQ, 1.0, levels);
}

void Bank(const Request& request, BandFilterIsa isa, double (&levels)[kBandCount]) {
  std::memcpy(levels, request.entries, sizeof levels);
  wavecrest::FilterBands({Window().data(), kWindowFrames}, {kChannel, kQ, 1.0}, levels, isa);
}

// Floating-point operations of one window: per band and frame 4 multiplies,
// 5 additions or subtractions (the absolute value is a bit operation).
void CountFlops(benchmark::State& state, int bands) {
  state.counters["flops"] = benchmark::Counter(static_cast<double>(bands) * kWindowFrames * 9.0 * state.iterations(),
                                               benchmark::Counter::kIsRate);
}

int Requested(const Request& request) {
  int n = 0;
  for (double e : request.entries) n += e != 0.0;
  return n;
}

void BM_Baseline(benchmark::State& state, Request request) {
  double levels[kBandCount];
  for (auto _ : state) {
    Baseline(request, levels);
    benchmark::DoNotOptimize(levels);
  }
  CountFlops(state, Requested(request));
}

void BM_Bank(benchmark::State& state, Request request, BandFilterIsa isa) {
  if (!wavecrest::BandFilterIsaSupported(isa)) return state.SkipWithError("not supported by this processor");
  double expected[kBandCount], levels[kBandCount];
  Baseline(request, expected);
  Bank(request, isa, levels);
  if (std::memcmp(expected, levels, sizeof levels) != 0) return state.SkipWithError("differs from the plain loop");
  for (auto _ : state) {
    Bank(request, isa, levels);
    benchmark::DoNotOptimize(levels);
  }
  CountFlops(state, Requested(request));
}

void RegisterAll() {
  const struct {
    const char* name;
    Request request;
  } kRequests[] = {{"32bands", AllBands()}, {"4bands", FourBands()}};
  for (const auto& r : kRequests) {
    benchmark::RegisterBenchmark((std::string("Baseline/") + r.name).c_str(), BM_Baseline, r.request);
    for (BandFilterIsa isa : {BandFilterIsa::kAuto, BandFilterIsa::kAvx512, BandFilterIsa::kAvx2, BandFilterIsa::kSse2,
                              BandFilterIsa::kScalar})
      benchmark::RegisterBenchmark(
          (std::string("FilterBands/") + r.name + "/" + wavecrest::BandFilterIsaName(isa)).c_str(), BM_Bank, r.request,
          isa);
  }
}

} // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

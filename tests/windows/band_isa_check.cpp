// band_isa_check: runs the band filter bank with every instruction set this
// processor has and checks that each gives the scalar bank's levels bit for
// bit; prints the levels as exact hexadecimal doubles, so that the outputs of
// two builds (Linux and Windows) can be compared byte for byte.
// Exit code 0 when every instruction set agrees, 1 otherwise.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "spectrum/band_filter.h"

namespace {

using wavecrest::BandFilterIsa;
using wavecrest::kBandCount;

// A fixed noise-and-tone signal: the same samples on every system.
std::vector<int16_t> TestSignal(size_t frames) {
  std::vector<int16_t> samples(2 * frames);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (size_t i = 0; i < samples.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const int tone = int((i / 2) % 100) * 300 - 15000;
    samples[i] = int16_t(int(state % 20001) - 10000 + tone);
  }
  return samples;
}

uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

} // namespace

int main() {
  const std::vector<int16_t> samples = TestSignal(6615); // 0.15 s at 44.1 kHz
  const wavecrest::StereoFrames window{samples.data(), samples.size() / 2};
  int failures = 0;
  for (int channel : {0, 1, 2}) {
    const wavecrest::BandFilterSettings settings{channel, 0.3, 1.5};
    double scalar[kBandCount];
    for (double& level : scalar) level = 1.0;
    wavecrest::FilterBands(window, settings, scalar, BandFilterIsa::kScalar);
    std::printf("channel %d:", channel);
    for (double level : scalar) std::printf(" %016" PRIx64, Bits(level));
    std::printf("\n");
    for (BandFilterIsa isa : wavecrest::SupportedBandFilterIsas()) {
      double levels[kBandCount];
      for (double& level : levels) level = 1.0;
      wavecrest::FilterBands(window, settings, levels, isa);
      const bool same = std::memcmp(levels, scalar, sizeof levels) == 0;
      std::fprintf(stderr, "band_isa_check: channel %d, %s: %s\n", channel, wavecrest::BandFilterIsaName(isa),
                   same ? "same bits as scalar" : "DIFFERS from scalar");
      if (!same) ++failures;
    }
  }
  std::fprintf(stderr, "band_isa_check: automatic choice %s\n",
               wavecrest::BandFilterIsaName(wavecrest::BestBandFilterIsa()));
  return failures ? 1 : 0;
}

// The band filter bank: every vector implementation against the plain
// band-after-band loop, bit for bit, and the bank's constants.
#include "spectrum/band_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "reference_spectrum.h"
#include "test_signals.h"

namespace {

using wavecrest::BandFilterIsa;
using wavecrest::kBandCount;

// A named request as FilterBands takes it: the entries are copied into the levels array before
// each run, and only bands whose entry is not exactly 0.0 get a level, as RequestEntries checks.
struct Request {
  std::string name;
  double entries[kBandCount];
};

// The {} value-initialises every entry to 0.0, then 1.0 goes at each listed band; indices are not
// checked, so each must lie in 0 to kBandCount - 1.
Request MaskOf(std::string name, std::initializer_list<int> bands) {
  Request r{std::move(name), {}};
  for (int b : bands) r.entries[b] = 1.0;
  return r;
}

// Masks that reach each edge of a vector implementation: all bands, single bands at both ends and
// among the top bands whose damping is limited, four adjacent, four apart, nine (one past a full
// vector of 8), four random masks and none.
std::vector<Request> Requests() {
  std::vector<Request> requests;
  Request all{"all", {}};
  for (double& e : all.entries) e = 1.0;
  requests.push_back(all);
  for (int band : {0, 13, 28, 29, 30, 31}) requests.push_back(MaskOf("band " + std::to_string(band), {band}));
  requests.push_back(MaskOf("four low", {0, 1, 2, 3}));
  requests.push_back(MaskOf("four spread", {3, 9, 17, 30}));
  requests.push_back(MaskOf("nine", {1, 4, 7, 8, 12, 20, 25, 29, 31})); // one past a whole vector of 8
  // The fixed seed gives the same random masks on every run; bit b of each 64-bit draw asks for
  // band b, e.g. a draw ending in binary 101 asks for bands 0 and 2.
  svtest::XorShift rng(0x5eed);
  for (int i = 0; i < 4; ++i) {
    Request r{"random " + std::to_string(i), {}};
    const uint64_t bits = rng.Next();
    for (int b = 0; b < kBandCount; ++b) r.entries[b] = (bits >> b) & 1 ? 1.0 : 0.0;
    requests.push_back(r);
  }
  // No band is requested, so every entry is 0.0 and must stay so.
  requests.push_back(Request{"empty", {}});
  return requests;
}

struct Signal {
  std::string name;
  svtest::StereoSamples samples;
};

std::vector<Signal> Signals(size_t frames) {
  svtest::StereoSamples extremes(2 * frames);
  // Interleaved stereo holds 2 * frames samples; (j / 6) % 2 flips every six samples, so j 0 to 5
  // are -32768 and 6 to 11 are 32767, swinging between the 16-bit limits every three frames.
  for (size_t j = 0; j < extremes.size(); ++j) extremes[j] = (j / 6) % 2 ? 32767 : -32768;
  return {{"noise", svtest::Noise(frames, 42)},
          {"tones", svtest::Tones(frames, 139.57, 2866.03, 32767.0)},
          {"silence", svtest::Silence(frames)},
          {"extremes", extremes}};
}

// Compares the representation, not the value: EXPECT_EQ on doubles would accept -0.0 for 0.0 and
// reject any NaN.
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

void ExpectSameBits(const double (&expected)[kBandCount], const double (&actual)[kBandCount]) {
  for (int i = 0; i < kBandCount; ++i)
    EXPECT_EQ(Bits(expected[i]), Bits(actual[i])) << "band " << i << ": " << expected[i] << " vs " << actual[i];
}

void Filter(const svtest::StereoSamples& s, int channel, double Q, double scale, double (&levels)[kBandCount],
            BandFilterIsa isa) {
  // Interleaved stereo, so the frame count is half the sample count; the braces fill channel, Q
  // and scale in that order.
  wavecrest::FilterBands({s.data(), s.size() / 2}, {channel, Q, scale}, levels, isa);
}

TEST(BandFilterBank, EveryImplementationMatchesThePlainLoopBitForBit) {
  // Q values lie on a grid of 1/65536: kQmin is 66/65536, about 0.00101, and 0x199A/65536 is about
  // 0.1.
  const double kQmin = 66 * 0x1p-16, kQmax = 1.0;
  for (size_t frames : {size_t{1}, size_t{7}, size_t{1500}}) {
    for (const Signal& signal : Signals(frames)) {
      for (const Request& request : Requests()) {
        for (int channel : {1, 2, 3}) {
          for (double Q : {kQmin, 0x199A * 0x1p-16, kQmax}) {
            SCOPED_TRACE(signal.name + ", " + request.name + ", " + std::to_string(frames) + " frames, channel " +
                         std::to_string(channel) + ", Q " + std::to_string(Q));
            double expected[kBandCount];
            std::memcpy(expected, request.entries, sizeof expected);
            svtest::ReferenceBandLevels(signal.samples.data(), frames, channel, Q, 1.0, expected);
            // Only the units this machine supports are run, each against the same reference
            // result.
            for (BandFilterIsa isa : wavecrest::SupportedBandFilterIsas()) {
              SCOPED_TRACE(wavecrest::BandFilterIsaName(isa));
              double levels[kBandCount];
              std::memcpy(levels, request.entries, sizeof levels);
              Filter(signal.samples, channel, Q, 1.0, levels, isa);
              ExpectSameBits(expected, levels);
            }
          }
        }
      }
    }
  }
}

// All bands on 6615 frames with scale 3.5 and Q 0.25, so a scale other than 1.0 is held to the
// same bit-exact standard.
TEST(BandFilterBank, FullWindowWithScaleMatchesThePlainLoop) {
  const svtest::StereoSamples noise = svtest::Noise(6615, 7);
  double expected[kBandCount];
  for (double& e : expected) e = 1.0;
  svtest::ReferenceBandLevels(noise.data(), 6615, 3, 0.25, 3.5, expected);
  for (BandFilterIsa isa : wavecrest::SupportedBandFilterIsas()) {
    SCOPED_TRACE(wavecrest::BandFilterIsaName(isa));
    double levels[kBandCount];
    for (double& l : levels) l = 1.0;
    Filter(noise, 3, 0.25, 3.5, levels, isa);
    ExpectSameBits(expected, levels);
  }
}

// The bank computes with the logarithm and sine it is handed (the host's, in
// the effect), not the C library's of whatever runtime it was built with.
double DoubledLog(double x) { return 2.0 * std::log(x); }
// Returns 0 for any angle.
double NoSine(double) { return 0.0; }

TEST(BandFilterBank, ComputesWithTheLogarithmAndSineItIsHanded) {
  const svtest::StereoSamples noise = svtest::Noise(1500, 5);
  double library[kBandCount], doubled[kBandCount], unresonant[kBandCount];
  for (int i = 0; i < kBandCount; ++i) library[i] = doubled[i] = unresonant[i] = 1.0;
  wavecrest::BandFilterSettings settings{3, 0.25, 1.0};
  // The first run uses the settings' own logarithm and sine; the next two each swap in one
  // function, so any difference comes only from what was handed in.
  wavecrest::FilterBands({noise.data(), 1500}, settings, library);
  settings.log = DoubledLog;
  wavecrest::FilterBands({noise.data(), 1500}, settings, doubled);
  settings.sin = NoSine; // every coefficient 0: no band passes anything
  wavecrest::FilterBands({noise.data(), 1500}, settings, unresonant);
  for (int i = 0; i < kBandCount; ++i) {
    SCOPED_TRACE("band " + std::to_string(i));
    EXPECT_GT(library[i], 0.0);
    // For a finite normal value, doubling only raises the exponent, so twice the plain level can
    // be compared bit for bit.
    EXPECT_EQ(Bits(doubled[i]), Bits(2.0 * library[i])); // times 2 is exact
    EXPECT_EQ(unresonant[i], 0.0);
  }
}

TEST(BandFilterBank, TheWidestSupportedUnitIsChosen) {
  const BandFilterIsa best = wavecrest::BestBandFilterIsa();
  EXPECT_TRUE(wavecrest::BandFilterIsaSupported(best));
  // The best unit must also be last in the supported list, so the list runs from narrowest to
  // widest.
  EXPECT_EQ(best, wavecrest::SupportedBandFilterIsas().back());
}

TEST(BandFilterBank, RequestEntries) {
  const svtest::StereoSamples noise = svtest::Noise(800, 3);
  double computed[kBandCount];
  for (double& l : computed) l = 1.0;
  Filter(noise, 3, 0.1, 1.0, computed, BandFilterIsa::kAuto);

  // Any entry other than exactly 0.0 asks for its band, NaN included; the
  // others are left as they are.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double levels[kBandCount] = {};
  levels[2] = nan;
  levels[5] = 1.0;
  levels[6] = -3.0;
  levels[31] = 0.5;
  Filter(noise, 3, 0.1, 1.0, levels, BandFilterIsa::kAuto);
  for (int i = 0; i < kBandCount; ++i) {
    const bool requested = i == 2 || i == 5 || i == 6 || i == 31;
    // Requested bands equal the baseline whatever their entry held, NaN and -3.0 included; every
    // other band keeps its 0.0.
    EXPECT_EQ(Bits(levels[i]), Bits(requested ? computed[i] : 0.0)) << "band " << i;
  }
}

TEST(BandFilterBank, AnEmptyWindowGivesZeroInEveryBand) {
  double levels[kBandCount];
  for (double& l : levels) l = 1.0;
  // Zero frames: every band is requested, and each comes back as exactly 0.0 rather than left at
  // 1.0.
  wavecrest::FilterBands({nullptr, 0}, {3, 0.1, 1.0}, levels);
  for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(Bits(levels[i]), Bits(0.0)) << "band " << i;
}

TEST(BandFilterBank, Constants) {
  // Centre frequencies by repeated multiplication from 20 Hz.
  const struct {
    int band;
    double hz;
  } kFrequencies[] = {{0, 20.00},    {9, 139.57},   {13, 330.96},  {19, 1208.59},
                      {23, 2866.03}, {28, 8433.93}, {31, 16116.84}};
  for (const auto& c : kFrequencies) EXPECT_NEAR(wavecrest::BandFrequency(c.band), c.hz, 0.005) << c.band;
  // Exact equality: band n is 20 multiplied by the ratio n times in turn, so the rounding matches
  // these step-by-step products.
  EXPECT_EQ(wavecrest::BandFrequency(1), 20.0 * 1.240937761);
  EXPECT_EQ(wavecrest::BandFrequency(2), 20.0 * 1.240937761 * 1.240937761);

  // Damping: Q, with the three top bands limited.
  const struct {
    int band;
    double Q, q;
  } kDamping[] = {{0, 1.0, 1.0},  {28, 1.0, 1.0},  {29, 1.0, 0.79}, {30, 1.0, 0.45}, {31, 1.0, 0.18},
                  {29, 0.5, 0.5}, {30, 0.5, 0.45}, {31, 0.5, 0.18}, {31, 0.1, 0.1},  {29, 0.79, 0.79}};
  // Damping is the smaller of Q and a ceiling of 0.79, 0.45 and 0.18 for bands 29 to 31: band 30
  // at Q 0.5 gives 0.45, band 31 at Q 0.1 keeps 0.1.
  for (const auto& c : kDamping) EXPECT_EQ(wavecrest::BandDamping(c.band, c.Q), c.q) << c.band << " " << c.Q;

  // norm = 0.4 * sqrt(1/Q): 0.4 at Q 1.0, about 12.60 at the smallest Q.
  EXPECT_EQ(wavecrest::LevelNorm(1.0), 0.4);
  // At kQmin, sqrt(65536 / 66) is about 31.51, and 0.4 times that is about 12.60.
  EXPECT_NEAR(wavecrest::LevelNorm(66 * 0x1p-16), 12.60, 0.005);
}

} // namespace

// AnalyzeSpectrum through a hand-built PF_InData whose audio callbacks serve a
// fixed buffer: the window it asks for, check-out/check-in pairing on every
// path, and the analysis result against a plain implementation, bit for bit.
#include "spectrum/analyze_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "reference_spectrum.h"
#include "test_signals.h"
#include "wavecrest_params.h"

namespace {

using wavecrest::kBandCount;

// The host side of the audio calls, recording what it was asked.
struct FakeAudioHost {
  // Interleaved stereo samples served as the audio window; GetData reports size / 2 frames.
  svtest::StereoSamples samples;
  // Failure switches: Checkout's result, whether a handle comes back, and GetData's result.
  PF_Err checkoutResult = PF_Err_NONE;
  bool hasAudio = true;
  PF_Err getResult = PF_Err_NONE;

  // checkedInWhatWasCheckedOut stays true only while every Checkin receives the handle this host
  // hands out.
  int checkouts = 0, gets = 0, checkins = 0;
  bool checkedInWhatWasCheckedOut = true;
  // The arguments of the latest Checkout, zeroed until the first one.
  struct {
    PF_ParamIndex index;
    A_long start, duration;
    A_u_long timeScale;
    PF_UFixed rate;
    A_long bytesPerSample, channels, fmtSigned;
  } asked{};

  PF_InData in_data{};
  // The host's mathematics, which the filter bank computes with.
  PF_UtilCallbacks utils{};

  FakeAudioHost() {
    utils.ansi.log = [](A_FpLong x) { return std::log(x); };
    utils.ansi.sin = [](A_FpLong x) { return std::sin(x); };
    in_data.utils = &utils;
    // effect_ref carries this object's address, which each static callback turns back into the
    // host through Of.
    in_data.effect_ref = reinterpret_cast<PF_ProgPtr>(this);
    in_data.inter.checkout_layer_audio = &Checkout;
    in_data.inter.get_audio_data = &GetData;
    in_data.inter.checkin_layer_audio = &Checkin;
  }
  // in_data points into this object, so a copy would send its callbacks to the original; copying
  // is refused.
  FakeAudioHost(const FakeAudioHost&) = delete;

  // The handle is the address of samples, distinct for each host, so Checkin can tell whether it
  // got the same one back.
  PF_LayerAudio Handle() { return reinterpret_cast<PF_LayerAudio>(&samples); }
  static FakeAudioHost& Of(PF_ProgPtr ref) { return *reinterpret_cast<FakeAudioHost*>(ref); }

  static PF_Err Checkout(PF_ProgPtr ref, PF_ParamIndex index, A_long start, A_long duration, A_u_long timeScale,
                         PF_UFixed rate, A_long bytes, A_long channels, A_long fmtSigned, PF_LayerAudio* audio) {
    FakeAudioHost& host = Of(ref);
    ++host.checkouts;
    host.asked = {index, start, duration, timeScale, rate, bytes, channels, fmtSigned};
    *audio = host.checkoutResult == PF_Err_NONE && host.hasAudio ? host.Handle() : nullptr;
    // With checkoutResult NONE and hasAudio false the call succeeds with a null handle, which is
    // the "no audio" case.
    return host.checkoutResult;
  }
  static PF_Err GetData(PF_ProgPtr ref, PF_LayerAudio audio, PF_SndSamplePtr* data, A_long* frames, PF_UFixed* rate,
                        A_long* bytes, A_long* channels, A_long* fmtSigned) {
    FakeAudioHost& host = Of(ref);
    ++host.gets;
    // A failing GetData returns before touching data or frames.
    if (host.getResult != PF_Err_NONE) return host.getResult;
    *data = host.samples.data();
    *frames = static_cast<A_long>(host.samples.size() / 2);
    return PF_Err_NONE;
  }
  static PF_Err Checkin(PF_ProgPtr ref, PF_LayerAudio audio) {
    FakeAudioHost& host = Of(ref);
    ++host.checkins;
    host.checkedInWhatWasCheckedOut = host.checkedInWhatWasCheckedOut && audio == host.Handle();
    return PF_Err_NONE;
  }
};

// Compares bit patterns, so 0.0 and -0.0 differ and a NaN compares equal to itself.
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A nonzero entry requests that band.
void FillRequest(double (&levels)[kBandCount], double value) {
  for (double& l : levels) l = value;
}

// In each case start is time minus half the duration, halves truncated: 1000 - 8 = 992, 5000 - 225
// = 4775, 0 - 2 = -2, 7 - 75 = -68; a start before 0 is passed on as it is.
TEST(AnalyzeSpectrumGlue, AsksForTheWindowAroundTime) {
  const struct {
    A_long time;
    A_u_long timeScale;
    A_long start, duration;
  } kCases[] = {
      {1000, 100, 992, 16},    // 0.16 s, 8 ticks before
      {5000, 2997, 4775, 450}, // 450.55 truncated, 225 before
      {0, 30, -2, 5},          // 5.5 truncated; 5 / 2 = 2
      {7, 1000, -68, 151},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.time) + " at " + std::to_string(c.timeScale));
    FakeAudioHost host;
    host.samples = svtest::Silence(10);
    svtest::WavecrestParams params;
    double levels[kBandCount];
    FillRequest(levels, 1.0);
    ASSERT_EQ(wavecrest::AnalyzeSpectrum(&host.in_data, params.List(), c.time, c.timeScale, levels), PF_Err_NONE);
    EXPECT_EQ(host.asked.index, 1);
    EXPECT_EQ(host.asked.start, c.start);
    EXPECT_EQ(host.asked.duration, c.duration);
    EXPECT_EQ(host.asked.timeScale, c.timeScale);
    EXPECT_EQ(host.asked.rate, 0xAC440000u);
    // The format asked is always 2 bytes a sample, 2 channels, signed.
    EXPECT_EQ(host.asked.bytesPerSample, 2);
    EXPECT_EQ(host.asked.channels, 2);
    EXPECT_EQ(host.asked.fmtSigned, 1);
  }
}

// When Checkout fails or returns no handle, neither GetData nor Checkin runs; once a handle is
// out, exactly one Checkin follows even when GetData fails or the window is empty. On every path
// each requested band ends as +0.0.
TEST(AnalyzeSpectrumGlue, ChecksTheAudioBackInOnEveryPathAfterACheckout) {
  const struct {
    const char* name;
    PF_Err checkoutResult;
    bool hasAudio;
    PF_Err getResult;
    size_t frames;
    PF_Err result;
    int gets, checkins;
  } kCases[] = {
      {"refused checkout", PF_Err_OUT_OF_MEMORY, false, PF_Err_NONE, 100, PF_Err_OUT_OF_MEMORY, 0, 0},
      {"no audio", PF_Err_NONE, false, PF_Err_NONE, 100, PF_Err_NONE, 0, 0},
      {"unreadable samples", PF_Err_NONE, true, PF_Err_INTERNAL_STRUCT_DAMAGED, 100, PF_Err_INTERNAL_STRUCT_DAMAGED, 1,
       1},
      {"empty window", PF_Err_NONE, true, PF_Err_NONE, 0, PF_Err_NONE, 1, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeAudioHost host;
    host.samples = svtest::Noise(c.frames, 9);
    host.checkoutResult = c.checkoutResult;
    host.hasAudio = c.hasAudio;
    host.getResult = c.getResult;
    svtest::WavecrestParams params;
    double levels[kBandCount];
    FillRequest(levels, 1.0);
    EXPECT_EQ(wavecrest::AnalyzeSpectrum(&host.in_data, params.List(), 300, 30, levels), c.result);
    EXPECT_EQ(host.checkouts, 1);
    EXPECT_EQ(host.gets, c.gets);
    EXPECT_EQ(host.checkins, c.checkins);
    EXPECT_TRUE(host.checkedInWhatWasCheckedOut);
    for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(Bits(levels[i]), Bits(0.0)) << "band " << i;
  }
}

// The analysis of `samples` with `params` by the plain implementation.
void ReferenceAnalysis(svtest::WavecrestParams& params, const svtest::StereoSamples& samples,
                       const double (&request)[kBandCount], double (&levels)[kBandCount]) {
  // Fixed-point parameters are 16.16, hence the factor 1/65536. levels starts as the request, as
  // AnalyzeSpectrum's array does, then the band levels and the zone weighting are applied in that
  // order.
  PF_ParamDef** p = params.List();
  auto fixed = [&](int index) { return p[index]->u.fd.value * (1.0 / 65536.0); };
  std::memcpy(levels, request, sizeof levels);
  svtest::ReferenceBandLevels(samples.data(), samples.size() / 2, p[wavecrest::kChannel]->u.pd.value,
                              fixed(wavecrest::kQ), fixed(wavecrest::kScale), levels);
  svtest::ReferenceZoneWeighting(request, fixed(wavecrest::kSubBase), fixed(wavecrest::kBase), fixed(wavecrest::kMid),
                                 fixed(wavecrest::kTreble), levels);
}

TEST(AnalyzeSpectrum, MatchesThePlainAnalysisBitForBit) {
  using Setup = std::function<void(svtest::WavecrestParams&)>;
  using Check = std::function<void(const double(&)[kBandCount])>;
  // A NaN entry is not equal to 0.0, so it counts as a request.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto noise = svtest::Noise(6615, 21);
  const auto tones = svtest::Tones(6615, 330.96, 8433.93, 20000.0);
  constexpr PF_Fixed kQuietScale = 0x0CCD; // about 0.05: keeps levels below 1
  const auto quiet = [](svtest::WavecrestParams& p) { p.SetFixedRaw(wavecrest::kScale, kQuietScale); };
  const Check none = [](const double(&)[kBandCount]) {};
  // Bitwise, so only +0.0 passes, not -0.0.
  const Check allZero = [](const double(&l)[kBandCount]) {
    for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(Bits(l[i]), Bits(0.0)) << "band " << i;
  };
  const struct {
    const char* name;
    svtest::StereoSamples samples;
    Setup setup;
    double request[kBandCount];
    Check check;
  } kCases[] = {
      {"defaults, noise", noise, [](svtest::WavecrestParams&) {}, {}, none},
      {"defaults, tones", tones, [](svtest::WavecrestParams&) {}, {}, none},
      {"silence gives 0 everywhere", svtest::Silence(6615), [](svtest::WavecrestParams&) {}, {}, allZero},
      {"all zone gains 0 give 0 everywhere",
       noise,
       [](svtest::WavecrestParams& p) {
         for (int zone : {wavecrest::kSubBase, wavecrest::kBase, wavecrest::kMid, wavecrest::kTreble})
           p.SetFixed(zone, 0.0);
       },
       {},
       allZero},
      {"Sub Base 0",
       noise,
       [&](svtest::WavecrestParams& p) {
         quiet(p);
         p.SetFixed(wavecrest::kSubBase, 0.0);
       },
       {},
       [&](const double(&l)[kBandCount]) {
         EXPECT_EQ(Bits(l[0]), Bits(0.0));
         EXPECT_EQ(Bits(l[1]), Bits(0.0));
         // Band 2 is half Sub Base, half Base: half of its Base-weighted value.
         double raw[kBandCount] = {};
         raw[2] = 1.0;
         // The unweighted band-2 level is recomputed at the same Q and the quiet scale, so the
         // check isolates the zone weighting.
         svtest::ReferenceBandLevels(noise.data(), 6615, 3, 0x199A / 65536.0, kQuietScale / 65536.0, raw);
         EXPECT_EQ(l[2], 0.5 * (6.0 * raw[2]));
       }},
      {"Q at its maximum, left",
       noise,
       [](svtest::WavecrestParams& p) {
         // 0x10000 is 1.0 in the 16.16 form the reference divides by 65536.
         p.SetFixedRaw(wavecrest::kQ, 0x10000);
         p.SetPopup(wavecrest::kChannel, wavecrest::kChannelLeft);
       },
       {},
       none},
      {"Q at its minimum, right",
       tones,
       [&](svtest::WavecrestParams& p) {
         quiet(p);
         p.SetFixedRaw(wavecrest::kQ, 0x42);
         p.SetPopup(wavecrest::kChannel, wavecrest::kChannelRight);
       },
       {},
       none},
      {"levels above 1 become exactly 1.0",
       noise,
       [](svtest::WavecrestParams& p) { p.SetFixed(wavecrest::kScale, 10000); },
       {},
       [](const double(&l)[kBandCount]) {
         for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(l[i], 1.0) << "band " << i;
       }},
      {"unrequested bands stay 0, a NaN request is computed",
       noise,
       quiet,
       {0, nan, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nan},
       [](const double(&l)[kBandCount]) {
         for (int i = 0; i < kBandCount; ++i) {
           // Bands 1 and 31 hold NaN requests and 4, 11 and 21 hold 1; these five must come out
           // above 0 and every other band not.
           const bool requested = i == 1 || i == 4 || i == 11 || i == 21 || i == 31;
           EXPECT_EQ(l[i] > 0.0, requested) << "band " << i;
         }
       }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    double request[kBandCount];
    std::memcpy(request, c.request, sizeof request);
    // A case's {} request is all zeros and means every band; one with any NaN or nonzero entry is
    // kept as given.
    bool empty = true;
    for (double r : request) empty = empty && r == 0.0;
    if (empty) FillRequest(request, 1.0); // no request given: all bands

    FakeAudioHost host;
    host.samples = c.samples;
    svtest::WavecrestParams params;
    c.setup(params);
    double levels[kBandCount], expected[kBandCount];
    // AnalyzeSpectrum reads its request from levels and overwrites it with the results.
    std::memcpy(levels, request, sizeof levels);
    // The fake serves the same buffer whatever window is asked, so the reference can analyze
    // c.samples directly.
    ASSERT_EQ(wavecrest::AnalyzeSpectrum(&host.in_data, params.List(), 3000, 1000, levels), PF_Err_NONE);
    EXPECT_EQ(host.checkins, 1);
    ReferenceAnalysis(params, c.samples, request, expected);
    for (int i = 0; i < kBandCount; ++i) EXPECT_EQ(Bits(levels[i]), Bits(expected[i])) << "band " << i;
    c.check(levels);
  }
}

TEST(AnalyzeSpectrum, MixOfAFullScaleLeftAndASilentRightFiltersHalfTheAmplitude) {
  // Even samples so that half the left channel is a 16-bit signal too.
  svtest::StereoSamples fullLeft = svtest::Tones(6615, 139.57, 0.0, 32766.0);
  svtest::StereoSamples halfLeft = fullLeft;
  // / 2 * 2 truncates each left sample to an even value, so halfLeft holds precisely half of the
  // rounded fullLeft; a mix that halves the left then matches the left-only analysis of halfLeft
  // bit for bit.
  for (size_t j = 0; j < fullLeft.size(); j += 2) {
    fullLeft[j] = static_cast<int16_t>(fullLeft[j] / 2 * 2);
    halfLeft[j] = static_cast<int16_t>(fullLeft[j] / 2);
  }
  auto analyze = [](const svtest::StereoSamples& samples, int channel, double(&levels)[kBandCount]) {
    FakeAudioHost host;
    host.samples = samples;
    svtest::WavecrestParams params;
    params.SetFixed(wavecrest::kScale, 0.05);
    params.SetPopup(wavecrest::kChannel, channel);
    FillRequest(levels, 1.0);
    ASSERT_EQ(wavecrest::AnalyzeSpectrum(&host.in_data, params.List(), 0, 30, levels), PF_Err_NONE);
  };
  double mixed[kBandCount], half[kBandCount], full[kBandCount];
  analyze(fullLeft, wavecrest::kChannelMix, mixed);
  analyze(halfLeft, wavecrest::kChannelLeft, half);
  analyze(fullLeft, wavecrest::kChannelLeft, full);
  for (int i = 0; i < kBandCount; ++i) {
    EXPECT_EQ(Bits(mixed[i]), Bits(half[i])) << "band " << i;
    // Strictly below the full left, showing the mix lowers the level rather than passing the left
    // through.
    EXPECT_LT(mixed[i], full[i]) << "band " << i;
  }
}

} // namespace

// Wavecrest's keyframe run through svhost: which sliders receive keyframes,
// at which times and with which values, what the Info panel shows, how the
// host's suites are used, and what happens when the host refuses something.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "aegp_suites.h"
#include "keyframe_run_fixture.h"
#include "pf_suites.h"
#include "report/project_json.h"
#include "suites/suites.h"

namespace {

using svtest::KeyframeRunTest;
using wavecrest::RangeParam;
using KeyframeRun = KeyframeRunTest;

// Parameter indices of the Output slider of ranges 1, 2 and 3, in that order; the refusal message
// further down names parameter 45 for kOutput[2], and every loop over all three outputs runs
// through this array.
const int kOutput[3] = {RangeParam(0, wavecrest::kRange1Output), RangeParam(1, wavecrest::kRange1Output),
                        RangeParam(2, wavecrest::kRange1Output)};

// Builds the one line the Info panel shows for a step, the step number over the announced total,
// e.g. Text(3, 25) gives "(3/25)".
std::string Text(A_u_long current, A_u_long total) {
  return "(" + std::to_string(current) + "/" + std::to_string(total) + ")";
}

// Range 1 is switched off here and ranges 2 and 3 are off by default, so the run must return
// before acquiring any suite, drawing any Info text or writing any keyframe.
TEST_F(KeyframeRun, NoActiveRangeWritesNothingAndAcquiresNothing) {
  Set(RangeParam(0, wavecrest::kRange1Active), 0);
  EXPECT_EQ(Run(), PF_Err_NONE);
  EXPECT_TRUE(Calls("AcquireSuite").empty());
  // The streamed dump only runs when the check fails, that is when the trace is not empty, so
  // front() always has an element to read.
  EXPECT_TRUE(RunTrace().empty()) << RunTrace().front().dump();
  for (int output : kOutput) EXPECT_TRUE(Keys(output).empty());
  EXPECT_EQ(host().project().info.count, 0);
}

// Range 2 alone is active; the keyframes already on Outputs 1 and 3 must come through untouched,
// and Output 2 gets one key per 0.1 s over 0.5 s (0 to 0.4 s), hence five.
TEST_F(KeyframeRun, OnlyTheOutputsOfActiveRangesReceiveKeyframes) {
  fx().params[kOutput[0]].keyframes = {{{500, 1000}, {42}}};
  fx().params[kOutput[2]].keyframes = {{{0, 1000}, {7}}};
  Set(RangeParam(0, wavecrest::kRange1Active), 0);
  Set(RangeParam(1, wavecrest::kRange1Active), 1);
  UseKeyframeRate(10);
  SetWorkArea(0, 15); // 0.5 s
  EXPECT_EQ(Run(), PF_Err_NONE);
  // Only the active range's output stream is opened: a request for any other index would show here
  // as a second call.
  const auto streams = Calls("AEGP_GetNewEffectStreamByIndex");
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0]["args"]["index"], kOutput[1]);
  EXPECT_EQ(Keys(kOutput[1]).size(), 5u);
  ASSERT_EQ(Keys(kOutput[0]).size(), 1u);
  EXPECT_EQ(Keys(kOutput[0])[0].value[0], 42);
  ASSERT_EQ(Keys(kOutput[2]).size(), 1u);
  EXPECT_EQ(Keys(kOutput[2])[0].value[0], 7);
  EXPECT_TRUE(host().messages().List().empty());

  // As project.json reports them: layer time with the run's scale, seconds, the number.
  const auto doc = svhost::ProjectToJson(host());
  // The report's params list starts at parameter 1, so parameter kOutput[1] is its entry
  // kOutput[1] - 1, which the index check on the next line confirms.
  const auto& output2 = doc["comps"][0]["layers"][0]["effects"][0]["params"][kOutput[1] - 1];
  EXPECT_EQ(output2["index"], kOutput[1]);
  // The second key (k = 1) sits at 0.1 s, 100 ticks of 1/1000 s; its value is 0.0 because no music
  // was added.
  EXPECT_EQ(output2["keyframes"][1], nlohmann::json::parse(R"({"time": {"value": 100, "scale": 1000},
                                                               "seconds": 0.1, "value": 0.0})"));
}

TEST_F(KeyframeRun, OneKeyframePerStepOverTheWorkAreaInLayerTime) {
  // Keys fall every 100 ticks from firstTick. Traces: 75 frames at 30 fps is 2.5 s, 25 keys; 51
  // frames at 20 fps is 2.55 s, which also holds a key at 2.5 s, so 26 keys while the total stays
  // 25; a layer starting 1 s in moves key 0 to -1000; a work area from 1 s on a layer from 0.5 s
  // starts at 500.
  const struct {
    const char* name;
    svhost::FrameRate rate;
    A_long start, duration; // work area, composition frames of den units
    A_long offset;          // the layer's start, composition units
    A_long firstTick;       // layer time, 1/1000 s
    A_u_long count, total;
  } kCases[] = {
      {"2.5 s", {30, 1}, 0, 75, 0, 0, 25, 25},
      {"2.55 s", {20, 1}, 0, 51, 0, 0, 26, 25},
      {"layer starting 1 s in", {30, 1}, 0, 60, 30, -1000, 20, 20},
      {"work area from 1 s, layer from 0.5 s", {30, 1}, 30, 30, 15, 500, 10, 10},
  };
  UseKeyframeRate(10);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Keys and the Info record persist across runs of the same fixture, so each case starts from
    // none.
    fx().params[kOutput[0]].keyframes.clear();
    host().project().info = {};
    comp().rate = c.rate;
    SetWorkArea(c.start, c.duration);
    // The offset is a time of value offset at scale rate.num, i.e. offset frames when den is 1: 30
    // at 30 fps is 1 s.
    layer().offset = {c.offset, A_u_long(c.rate.num)};
    EXPECT_EQ(Run(), PF_Err_NONE);

    const auto& keys = Keys(kOutput[0]);
    ASSERT_EQ(keys.size(), c.count);
    for (size_t k = 0; k < keys.size(); ++k) {
      EXPECT_EQ(keys[k].time.value, c.firstTick + A_long(k) * 100) << k;
      EXPECT_EQ(keys[k].time.scale, 1000u) << k;
      EXPECT_EQ(keys[k].value, std::vector<double>{0.0}) << k; // no audio: the range measures 0
    }
    // Exactly one Info text is drawn per key, numbered from 1, and none of them passes a second
    // line.
    const auto texts = Calls("PF_InfoDrawText");
    ASSERT_EQ(texts.size(), c.count);
    for (size_t k = 0; k < texts.size(); ++k) {
      EXPECT_EQ(texts[k]["args"]["line1"], Text(A_u_long(k + 1), c.total));
      EXPECT_TRUE(texts[k]["args"]["line2"].is_null());
    }
    // info.last holds the final draw's text and info.count the number of draws, so the run ends on
    // "(count/total)", "(26/25)" in the 2.55 s case.
    EXPECT_EQ(host().project().info.last, Text(c.count, c.total));
    EXPECT_EQ(host().project().info.count, int(c.count));
  }
}

TEST_F(KeyframeRun, UseCompFpsPlacesKeyframesOnTheCompositionsFrames) {
  // Durations count rate.num units per second: 25 at 25 fps is 1 s, 30030 at 30000/1001 is 1.001
  // s. Keys use scale C and lie step apart from 0: 2500 and 100 give 25 keys 1/25 s apart; at
  // 2997, 1.001 s is 2999 whole ticks, holding 31 keys 99 apart (0 to 2970) while the total reads
  // 30.
  const struct {
    const char* name;
    svhost::FrameRate rate;
    A_long duration; // composition units
    A_u_long C;
    A_long step;
    A_u_long count, total;
  } kCases[] = {
      {"25 fps", {25, 1}, 25, 2500, 100, 25, 25},            // every frame of 1 s
      {"29.97 fps", {30000, 1001}, 30030, 2997, 99, 31, 30}, // 30 frames: 2999 ticks, 99 apart
  };
  Set(wavecrest::kKeyframesPerSecond, 7); // ignored while Use Comp FPS is on
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fx().params[kOutput[0]].keyframes.clear();
    comp().rate = c.rate;
    layer().offset = {0, A_u_long(c.rate.num)};
    SetWorkArea(0, c.duration);
    EXPECT_EQ(Run(), PF_Err_NONE);
    const auto& keys = Keys(kOutput[0]);
    ASSERT_EQ(keys.size(), c.count);
    for (size_t k = 0; k < keys.size(); ++k) {
      EXPECT_EQ(keys[k].time.value, A_long(k) * c.step) << k;
      EXPECT_EQ(keys[k].time.scale, c.C) << k;
    }
    EXPECT_EQ(host().project().info.last, Text(c.count, c.total));
  }
}

// Noise, then silence from 0.3 s: the range reads 1.0 while a window holds
// noise (keyframes at 0 to 0.3 s) and exactly 0.0 after, so each falloff
// shows in full from the fifth keyframe on.
TEST_F(KeyframeRun, FalloffShapesTheValuesFromKeyframeToKeyframe) {
  AddMusic(NoiseThenSilence(0.3, 2.0));
  UseKeyframeRate(10);
  SetWorkArea(0, 30); // 1 s: 10 keyframes
  Set(wavecrest::kScale, 1000);
  Set(wavecrest::kTreble, 50);
  // A trigger over bands 22 to 31 at the top level.
  Set(RangeParam(0, wavecrest::kRange1Type), wavecrest::kTypeTrigger);
  Set(RangeParam(0, wavecrest::kRange1CornerA), nlohmann::json{1000, 108});
  Set(RangeParam(0, wavecrest::kRange1CornerB), nlohmann::json{1343, 108});
  Set(RangeParam(0, wavecrest::kRange1OutputPreset), wavecrest::kPreset0To1);
  Set(RangeParam(0, wavecrest::kRange1FalloffTime), 0.5);

  // 0.2 is the 0.1 s step over the 0.5 s falloff time: linear takes 0.2 off per key, reaching 0 in
  // five keys, and exponential multiplies by 0.05^0.2 per key, leaving 0.05 after five keys.
  const double d = 0.2, e = std::pow(0.05, 0.2);
  const struct {
    const char* name;
    int mode;
    double (*loud)(double prev);
    double (*quiet)(double prev, double d, double e);
  } kCases[] = {
      {"instant", wavecrest::kFalloffInstant, [](double) { return 1.0; }, [](double, double, double) { return 0.0; }},
      {"linear", wavecrest::kFalloffLinear, [](double) { return 1.0; },
       [](double prev, double d, double) { return std::max(prev - d, 0.0); }},
      {"exponential", wavecrest::kFalloffExponential, [](double) { return 1.0; },
       [](double prev, double, double e) { return prev * e; }},
      {"none", wavecrest::kFalloffNone, [](double prev) { return prev + 1.0; },
       [](double prev, double, double) { return prev; }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    fx().params[kOutput[0]].keyframes.clear();
    Set(RangeParam(0, wavecrest::kRange1Falloff), c.mode);
    EXPECT_EQ(Run(), PF_Err_NONE);
    std::vector<double> expected;
    double prev = 0.0;
    // Keys 0 to 3 (0 to 0.3 s) are loud, 4 to 9 quiet; linear gives 1, 1, 1, 1, 0.8, 0.6, 0.4,
    // 0.2, 0, 0 up to rounding, and none expects 1, 2, 3, 4 and then 4 to the end.
    for (int k = 0; k < 10; ++k) expected.push_back(prev = k < 4 ? c.loud(prev) : c.quiet(prev, d, e));
    // The comparison is exact, so the expected values are built with the same subtractions and
    // multiplications in the same order, key by key, and the run must match them bit for bit.
    EXPECT_EQ(Values(kOutput[0]), expected);
  }
  // The filter bank computes with the host's logarithm and sine, so that the
  // levels are the same whichever C runtime the plug-in was built with: one
  // of each per requested band (22 to 31) of each of the last run's 10 steps.
  EXPECT_EQ(Calls("log").size(), 10u * 10u);
  EXPECT_EQ(Calls("sin").size(), 10u * 10u);
  EXPECT_TRUE(host().messages().List().empty());
}

TEST_F(KeyframeRun, OutputPresetMapsTheMeasuredValue) {
  // Average over bands 1 and 2 across the whole level span: band 1 is held
  // at 0 by Sub Base 0, band 2 is driven to 1 by Base, so the range reads 0.5.
  AddMusic(NoiseThenSilence(2.0, 2.0));
  UseKeyframeRate(10);
  SetWorkArea(0, 15);
  Set(wavecrest::kScale, 1000);
  Set(wavecrest::kSubBase, 0);
  Set(wavecrest::kBase, 50);
  Set(RangeParam(0, wavecrest::kRange1CornerA), nlohmann::json{230, 108});
  Set(RangeParam(0, wavecrest::kRange1CornerB), nlohmann::json{290, 972});
  // The 0.5 reading mapped by each preset: 0..360 gives 180, -1..1 gives -1 + 0.5 × 2 = 0, 0..100
  // gives 50; 15 frames give five keys, all equal since the noise lasts past the work area.
  const struct {
    int preset;
    double value;
  } kCases[] = {
      {wavecrest::kPreset0To360, 180.0}, {wavecrest::kPresetMinus1To1, 0.0}, {wavecrest::kPreset0To100, 50.0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.preset);
    fx().params[kOutput[0]].keyframes.clear();
    Set(RangeParam(0, wavecrest::kRange1OutputPreset), c.preset);
    EXPECT_EQ(Run(), PF_Err_NONE);
    EXPECT_EQ(Values(kOutput[0]), std::vector<double>(5, c.value));
  }
}

TEST_F(KeyframeRun, RunsAgainReplaceTheirOwnKeyframesAndKeepTheOthers) {
  AddMusic(NoiseThenSilence(0.3, 2.0));
  UseKeyframeRate(10);
  SetWorkArea(0, 15); // keyframes at 0 to 0.4 s
  Set(wavecrest::kScale, 1000);
  Set(RangeParam(0, wavecrest::kRange1Falloff), wavecrest::kFalloffExponential);
  Set(RangeParam(0, wavecrest::kRange1FalloffTime), 0.5);
  // The keys at 50 and 5000 ms lie off the run's grid (0 to 400 ms) and must stay; the one at 100
  // ms coincides with a run key and is overwritten.
  fx().params[kOutput[0]].keyframes = {{{50, 1000}, {-1}}, {{100, 1000}, {99}}, {{5000, 1000}, {3}}};

  EXPECT_EQ(Run(), PF_Err_NONE);
  // A copy, since the second run rewrites the very list that second refers to.
  const auto first = Keys(kOutput[0]);
  EXPECT_EQ(Run(), PF_Err_NONE);
  const auto& second = Keys(kOutput[0]);

  ASSERT_EQ(second.size(), 7u); // 5 of the run, 2 kept
  // After both runs the list holds the run's five keys merged in time order with the two kept
  // ones, and each value equals the first run's, so running over its own earlier keys changes no
  // value.
  const A_long kTimes[7] = {0, 50, 100, 200, 300, 400, 5000};
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_EQ(second[k].time.value, kTimes[k]) << k;
    EXPECT_EQ(second[k].value, first[k].value) << k;
  }
  EXPECT_EQ(second[1].value[0], -1);
  EXPECT_NE(second[2].value[0], 99);
  EXPECT_EQ(second[6].value[0], 3);
}

// Range 1 is on by default and range 3 is switched on, so two ranges get 25 keys each; each suite
// must be acquired once, in the listed order, and released exactly once in any order.
TEST_F(KeyframeRun, SuitesAreAcquiredOnceAndCalledInOrder) {
  Set(RangeParam(2, wavecrest::kRange1Active), 1);
  UseKeyframeRate(10);
  SetWorkArea(0, 75); // 25 keyframes
  EXPECT_EQ(Run(), PF_Err_NONE);

  std::vector<std::pair<std::string, int>> acquired, released;
  for (const auto& line : Calls("AcquireSuite")) acquired.emplace_back(line["args"]["name"], line["args"]["version"]);
  for (const auto& line : Calls("ReleaseSuite")) released.emplace_back(line["args"]["name"], line["args"]["version"]);
  const std::vector<std::pair<std::string, int>> kSuites = {
      {kAEGPPFInterfaceSuite, 1}, {kAEGPLayerSuite, 5}, {kAEGPCompSuite, 4},  {kAEGPStreamSuite, 7},
      {kAEGPKeyframeSuite, 4},    {kPFAdvAppSuite, 1},  {kAEGPEffectSuite, 1}};
  EXPECT_EQ(acquired, kSuites);
  using SuiteSet = std::multiset<std::pair<std::string, int>>;
  // Compared as multisets, so release order is free but a suite released twice or never still
  // fails.
  EXPECT_EQ(SuiteSet(released.begin(), released.end()), SuiteSet(kSuites.begin(), kSuites.end()));

  // Each host function in the order of its first use.
  std::vector<std::string> first_use;
  // Keeps only suite calls, each function name at its first appearance, giving the order in which
  // the run first reaches each host function.
  for (const auto& line : RunTrace()) {
    const std::string fn = line["fn"];
    if (line["api"] == "suite" && std::find(first_use.begin(), first_use.end(), fn) == first_use.end())
      first_use.push_back(fn);
  }
  // clang-format off
  const std::vector<std::string> kOrder = {
      "AEGP_GetEffectLayer",        "AEGP_GetLayerParentComp",        "AEGP_GetCompWorkAreaStart",
      "AEGP_GetCompWorkAreaDuration", "AEGP_ConvertCompToLayerTime",  "AEGP_GetNewEffectForEffect",
      "AEGP_GetNewEffectStreamByIndex", "AEGP_StartAddKeyframes",     "PF_InfoDrawText",
      "AEGP_AddKeyframes",          "AEGP_SetAddKeyframe",            "AEGP_EndAddKeyframes",
      "AEGP_DisposeStream",         "AEGP_DisposeEffect"};
  // clang-format on
  EXPECT_EQ(first_use, kOrder);
  EXPECT_EQ(Calls("AEGP_AddKeyframes").size(), 50u);
  for (const auto& line : Calls("AEGP_SetAddKeyframe")) EXPECT_EQ(line["result"], 0);
  // Every batch is ended with add set, so its keys are kept rather than dropped.
  for (const auto& line : Calls("AEGP_EndAddKeyframes")) EXPECT_EQ(line["args"]["add"], true);
  EXPECT_EQ(Calls("pow").size(), 3u); // one falloff factor per range, once per run
  EXPECT_TRUE(host().messages().List().empty());
}

// ---------------------------------------------------------------- a host that refuses

// Garbage a refusing host might leave in an answer: using it would be an
// error the host reports.
template <typename H>
H Garbage() {
  // Returns the same non-null, pointer-sized value for any handle type, written into an
  // out-parameter beside an error code.
  return reinterpret_cast<H>(uintptr_t(0xBAD0));
}

// Plain function pointers carry no context, so the refusing functions reach the host's real suites
// through these globals, set at the start of the test.
const AEGP_PFInterfaceSuite1* g_pfInterface = nullptr;
const AEGP_StreamSuite7* g_stream = nullptr;

A_Err RefuseLayer(PF_ProgPtr, AEGP_LayerH* layer) {
  *layer = Garbage<AEGP_LayerH>();
  return PF_Err_OUT_OF_MEMORY;
}

A_Err RefuseEffect(AEGP_PluginID, PF_ProgPtr, AEGP_EffectRefH* effect) {
  *effect = Garbage<AEGP_EffectRefH>();
  return PF_Err_OUT_OF_MEMORY;
}

A_Err RefuseOutput2(AEGP_PluginID id, AEGP_EffectRefH effect, PF_ParamIndex index, AEGP_StreamRefH* stream) {
  // Every index but Output 2's goes on to the real suite, so only that one stream is refused.
  if (index != kOutput[1]) return g_stream->AEGP_GetNewEffectStreamByIndex(id, effect, index, stream);
  *stream = Garbage<AEGP_StreamRefH>();
  return PF_Err_OUT_OF_MEMORY;
}

TEST_F(KeyframeRun, WhatTheHostRefusesIsSkippedAndNoBadHandleReachesIt) {
  g_pfInterface = static_cast<const AEGP_PFInterfaceSuite1*>(host().suites().Find(kAEGPPFInterfaceSuite, 1));
  g_stream = static_cast<const AEGP_StreamSuite7*>(host().suites().Find(kAEGPStreamSuite, 7));
  // Static, because the tables must outlive this statement and the captureless lambdas in kCases,
  // which convert to the plain function pointer refuse, can name statics without capturing them.
  static AEGP_PFInterfaceSuite1 no_layer, no_effect;
  static AEGP_StreamSuite7 no_output2;
  no_layer = no_effect = *g_pfInterface;
  no_layer.AEGP_GetEffectLayer = RefuseLayer;
  no_effect.AEGP_GetNewEffectForEffect = RefuseEffect;
  no_output2 = *g_stream;
  no_output2.AEGP_GetNewEffectStreamByIndex = RefuseOutput2;

  // A refused layer or keyframe suite stops the run before any Info text; a refused effect handle
  // still draws the five texts but writes nothing; a refused Output 2 stream or an unkeyframeable
  // Output 3 skips only that output while the other two get their keys and the error is still
  // returned.
  const struct {
    const char* name;
    void (*refuse)(svhost::Host&, svhost::EffectInstance&);
    PF_Err result;
    bool written[3];
    size_t infoTexts;
    const char* message; // the host's own report, if any
  } kCases[] = {
      {"the effect's layer",
       [](svhost::Host& h, svhost::EffectInstance&) { h.suites().Add(kAEGPPFInterfaceSuite, 1, &no_layer); },
       PF_Err_OUT_OF_MEMORY,
       {false, false, false},
       0,
       nullptr},
      {"the effect handle",
       [](svhost::Host& h, svhost::EffectInstance&) { h.suites().Add(kAEGPPFInterfaceSuite, 1, &no_effect); },
       PF_Err_OUT_OF_MEMORY,
       {false, false, false},
       5,
       nullptr},
      {"Output 2's stream",
       [](svhost::Host& h, svhost::EffectInstance&) { h.suites().Add(kAEGPStreamSuite, 7, &no_output2); },
       PF_Err_OUT_OF_MEMORY,
       {true, false, true},
       5,
       nullptr},
      {"a batch on Output 3",
       [](svhost::Host&, svhost::EffectInstance& fx) {
         // Marking Output 3 as not time-varying makes the host refuse its AEGP_StartAddKeyframes
         // with the message below.
         fx.params[size_t(kOutput[2])].def.flags |= PF_ParamFlag_CANNOT_TIME_VARY;
       },
       PF_Err_BAD_CALLBACK_PARAM,
       {true, true, false},
       5,
       "AEGP_StartAddKeyframes: parameter 45 cannot be keyframed"},
      {"the keyframe suite",
       [](svhost::Host& h, svhost::EffectInstance&) { h.suites().Remove(kAEGPKeyframeSuite, 4); },
       PF_Err_BAD_CALLBACK_PARAM,
       {false, false, false},
       0,
       nullptr},
  };
  UseKeyframeRate(10);
  SetWorkArea(0, 15);
  // Range 1 is active by default; this switches on ranges 2 and 3 so all three outputs are written
  // when nothing is refused.
  for (int r = 1; r < 3; ++r) Set(RangeParam(r, wavecrest::kRange1Active), 1);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Re-registering the real suites undoes the previous case's replacement or removal before this
    // case makes its own.
    svhost::RegisterAllSuites(host().suites());
    for (int output : kOutput) {
      fx().params[size_t(output)].keyframes.clear();
      fx().params[size_t(output)].def.flags &= ~PF_ParamFlag_CANNOT_TIME_VARY;
    }
    host().messages().Clear();
    c.refuse(host(), fx());

    EXPECT_EQ(Run(), c.result);
    // Five keys is the 0.5 s work area at 10 per second.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(Keys(kOutput[r]).size(), c.written[r] ? 5u : 0u) << "range " << r + 1;
    EXPECT_EQ(Calls("PF_InfoDrawText").size(), c.infoTexts);
    // Nothing left acquired or undisposed, and no bad handle passed back.
    std::vector<std::string> expected_messages;
    if (c.message) expected_messages.push_back(c.message);
    // The list must match exactly: one line for the Output 3 refusal and none otherwise, so any
    // further complaint from the host fails the case.
    EXPECT_EQ(host().messages().List(), expected_messages);
  }
  // Leaves the real suites registered after the last case, which removed the keyframe suite.
  svhost::RegisterAllSuites(host().suites());
}

} // namespace

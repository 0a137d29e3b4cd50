// A Wavecrest instance on a solid layer, and a way to call the host's AEGP
// suites from inside one of its commands, as effect code does.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "aegp_suites.h"
#include "pf_suites.h"
#include "project_fixture.h"

namespace svtest {

// The suites, acquired through the basic suite the host hands the command.
struct AegpSuites {
  const AEGP_PFInterfaceSuite1* pfInterface = nullptr;
  const AEGP_LayerSuite5* layer = nullptr;
  const AEGP_CompSuite4* comp = nullptr;
  const AEGP_EffectSuite1* effect = nullptr;
  const AEGP_StreamSuite7* stream = nullptr;
  const AEGP_KeyframeSuite4* keyframe = nullptr;
  const PF_AdvAppSuite1* info = nullptr;
};

class AegpTest : public ::testing::Test {
 protected:
  // Parameter 21 (an animatable fixed slider) is the stream the tests write.
  static constexpr int kOutput1 = 21;

  void SetUp() override {
    fx = &project.Apply(WavecrestPlugin());
    project.host.messages().Clear();
  }

  // Runs `body` inside an event command of the instance, with the suites
  // acquired before and released after it.
  void InCommand(const std::function<void(PF_InData*, const AegpSuites&)>& body) {
    project.host.CallInCommand(*fx, PF_Cmd_EVENT, [&](PF_InData* in, PF_OutData*, PF_ParamDef**, PF_LayerDef*) {
      SPBasicSuite* basic = in->pica_basicP;
      AegpSuites s;
      auto get = [&](const char* name, int version, auto*& table) {
        const void* p = nullptr;
        basic->AcquireSuite(name, version, &p);
        table = static_cast<std::remove_reference_t<decltype(table)>>(p);
        EXPECT_NE(p, nullptr) << name;
      };
      get(kAEGPPFInterfaceSuite, 1, s.pfInterface);
      get(kAEGPLayerSuite, 5, s.layer);
      get(kAEGPCompSuite, 4, s.comp);
      get(kAEGPEffectSuite, 1, s.effect);
      get(kAEGPStreamSuite, 7, s.stream);
      get(kAEGPKeyframeSuite, 4, s.keyframe);
      get(kPFAdvAppSuite, 1, s.info);
      body(in, s);
      for (auto [name, version] : {std::pair{kAEGPPFInterfaceSuite, 1},
                                   {kAEGPLayerSuite, 5},
                                   {kAEGPCompSuite, 4},
                                   {kAEGPEffectSuite, 1},
                                   {kAEGPStreamSuite, 7},
                                   {kAEGPKeyframeSuite, 4},
                                   {kPFAdvAppSuite, 1}})
        basic->ReleaseSuite(name, version);
      return PF_Err_NONE;
    });
  }

  // The effect's own Output 1 stream, inside a command. The caller disposes.
  static AEGP_StreamRefH OpenOutput1(PF_InData* in, const AegpSuites& s, AEGP_EffectRefH* effect) {
    EXPECT_EQ(s.pfInterface->AEGP_GetNewEffectForEffect(0, in->effect_ref, effect), PF_Err_NONE);
    AEGP_StreamRefH stream = nullptr;
    EXPECT_EQ(s.stream->AEGP_GetNewEffectStreamByIndex(0, *effect, kOutput1, &stream), PF_Err_NONE);
    return stream;
  }

  // Adds one keyframe with a value to a batch.
  static void Add(const AegpSuites& s, AEGP_AddKeyframesInfoH batch, AEGP_StreamRefH stream, A_Time t, double v) {
    AEGP_KeyframeIndex index = -1;
    ASSERT_EQ(s.keyframe->AEGP_AddKeyframes(batch, AEGP_LTimeMode_LayerTime, &t, &index), PF_Err_NONE);
    AEGP_StreamValue2 value{};
    value.streamH = stream;
    value.val.one_d = v;
    EXPECT_EQ(s.keyframe->AEGP_SetAddKeyframe(batch, index, &value), PF_Err_NONE);
  }

  const std::vector<svhost::Keyframe>& Keys(int index) const { return fx->params.at(size_t(index)).keyframes; }

  // Messages that mention `text`.
  int CountMessages(const std::string& text) {
    int n = 0;
    for (const auto& m : project.host.messages().List()) n += m.find(text) != std::string::npos;
    return n;
  }

  ProjectFixture project;
  svhost::EffectInstance* fx = nullptr;
};

} // namespace svtest

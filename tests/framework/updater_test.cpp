// The parameter updater (PluginUpdate_AE_Impl) against svhost: value writes
// taken over by the host after the command, and look changes through one
// PF_UpdateParamUI call each.
#include <gtest/gtest.h>

#include <memory>

#include "hosted_effect.h"
#include "pf_suites.h"
#include "plugin_update_ae_impl.h"

namespace {

using nlohmann::json;

// Parameter indices into the hosted effect's parameter list.
constexpr int kScale = 4;        // a fixed slider
constexpr int kFalloffTime = 17; // range 1 falloff time

// NewUpdater returns a base pointer; the cast reaches members the tests need, such as scratch, and
// the unique_ptr owns the updater.
std::unique_ptr<PluginUpdate_AE_Impl> UpdaterOf(PluginHost_AE_Impl& h) {
  return std::unique_ptr<PluginUpdate_AE_Impl>(static_cast<PluginUpdate_AE_Impl*>(h.NewUpdater()));
}

TEST(Updater, SliderKindsChooseFixedOrFloatStorage) {
  const struct {
    const char* what;
    A_long signature;
    int32_t kind;
    // In 16.16 fixed point 2.5 is 2.5 x 65536 = 163840.
    bool fixed; // 16.16 163840; else the double 2.5
  } cases[] = {
      {"kind 0", PF_FourCC("FXTC"), 0, true},
      {"negative kind", PF_FourCC("FXTC"), -3, true},
      {"positive kind", PF_FourCC("FXTC"), 1, false},
      {"positive kind on 'KeyG'", PF_FourCC("KeyG"), 1, true},
  };
  for (const auto& c : cases) {
    svtest::HostedEffect fx;
    // Retyping gives the slider the storage the case expects, so the taken-over value can be read
    // from fd or fs_d.
    fx.Retype(kScale, c.fixed ? PF_Param_FIX_SLIDER : PF_Param_FLOAT_SLIDER);
    fx.Run(
        [&](PluginHost_AE_Impl& h) {
          auto updater = UpdaterOf(h);
          updater->SetSliderValue(kScale, c.kind, 2.5);
          // During the command only the change flag is seen; the stored value is checked after
          // Run, once the host has taken it over.
          EXPECT_EQ(h.params[kScale]->uu.change_flags, PF_ChangeFlag_CHANGED_VALUE) << c.what;
        },
        {nullptr, [&](PF_InData& in) { in.appl_id = c.signature; }});
    const PF_ParamDefUnion& taken = fx.effect().params[kScale].def.u;
    if (c.fixed) {
      EXPECT_EQ(taken.fd.value, 163840) << c.what;
    } else {
      EXPECT_EQ(taken.fs_d.value, 2.5) << c.what;
    }
  }
}

TEST(Updater, ColourComponentsAreRoundedAndClampedAlphaKept) {
  svtest::HostedEffect fx;
  fx.Retype(5, PF_Param_COLOR);
  fx.effect().params[5].def.u.cd.value = PF_Pixel{77, 1, 2, 3};
  // Red 1.2 clamps to 255, green -0.1 clamps to 0, and blue 0.5 x 255 = 127.5 rounds to 128; alpha
  // 77 is not touched.
  fx.Run([&](PluginHost_AE_Impl& h) { UpdaterOf(h)->SetColorValue(5, 0, 1.2, -0.1, 0.5); });
  const PF_Pixel taken = fx.effect().params[5].def.u.cd.value;
  EXPECT_EQ(taken.alpha, 77);
  EXPECT_EQ(taken.red, 255);
  EXPECT_EQ(taken.green, 0);
  EXPECT_EQ(taken.blue, 128);
}

// Enabling replaces all UI flags; the name and the enabled state go to the
// host in one call, where the base implementation makes two.
TEST(Updater, LookChangesReachTheHostOncePerOperation) {
  svtest::HostedEffect fx;
  fx.effect().params[kFalloffTime].uiFlags = PF_PUI_DISABLED | PF_PUI_DONT_ERASE_CONTROL;
  fx.Run([&](PluginHost_AE_Impl& h) {
    auto updater = UpdaterOf(h);
    ASSERT_TRUE(updater->IsAvailable());
    EXPECT_EQ(updater->SetEnabled(kFalloffTime, 0, true), PF_Err_NONE);
    // Enabling clears PF_PUI_DONT_ERASE_CONTROL along with PF_PUI_DISABLED, and disabling then
    // sets PF_PUI_DISABLED alone.
    EXPECT_EQ(fx.effect().params[kFalloffTime].uiFlags, 0);
    EXPECT_EQ(updater->SetEnabled(kFalloffTime, 0, false), PF_Err_NONE);
    EXPECT_EQ(fx.effect().params[kFalloffTime].uiFlags, PF_PUI_DISABLED);

    // Clearing the kept trace means Calls counts only what the next operation sends.
    fx.host().trace().ClearKept();
    EXPECT_EQ(updater->SetNameAndEnabled(kFalloffTime, 0, "Decay", true), PF_Err_NONE);
    auto calls = fx.Calls("PF_UpdateParamUI");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["args"], json({{"index", kFalloffTime}, {"uiFlags", 0}, {"name", "Decay"}}));

    fx.host().trace().ClearKept();
    // The qualified call skips the override and runs the base version, which makes two
    // PF_UpdateParamUI calls.
    EXPECT_EQ(updater->PluginUpdate_API::SetNameAndEnabled(kFalloffTime, 0, "Decay", false), PF_Err_NONE);
    EXPECT_EQ(fx.Calls("PF_UpdateParamUI").size(), 2u);
    EXPECT_EQ(fx.effect().params[kFalloffTime].uiFlags, PF_PUI_DISABLED);
  });
  EXPECT_EQ(fx.host().messages().List(), std::vector<std::string>()); // the suite went back
}

TEST(Updater, FlagBitKeepsTheOtherFlags) {
  svtest::HostedEffect fx;
  fx.Run([&](PluginHost_AE_Impl& h) {
    auto updater = UpdaterOf(h);
    const PF_ParamFlags declared = h.params[kScale]->flags;
    EXPECT_EQ(updater->SetParamFlagBit(kScale, 0, true), PF_Err_NONE);
    // Bit 0x20 is set or cleared in scratch.flags, and every other declared flag stays as it was.
    EXPECT_EQ(updater->scratch.flags, declared | 0x20);
    EXPECT_EQ(updater->SetParamFlagBit(kScale, 0, false), PF_Err_NONE);
    EXPECT_EQ(updater->scratch.flags, declared & ~0x20);
  });
}

TEST(Updater, WithoutTheParamUtilsSuiteOnlyValuesCanBeWritten) {
  svtest::HostedEffect fx;
  // Without this suite IsAvailable is false, but a value write still goes through.
  fx.host().suites().Remove(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2);
  PF_OutData out{};
  fx.Run([&](PluginHost_AE_Impl& h) {
    auto updater = UpdaterOf(h);
    EXPECT_FALSE(updater->IsAvailable());
    updater->SetFixedValue(kScale, 0, 3.0);
    // Copied inside the callback, where the host's out data can be reached.
    out = *h.outData;
  });
  // The failure leaves its message in return_msg, yet 3.0 is still taken over as 3 << 16 = 196608.
  EXPECT_EQ(std::string(out.return_msg), "Failed to acquire suite.");
  EXPECT_EQ(fx.effect().params[kScale].def.u.fd.value, 3 << 16);
}

} // namespace

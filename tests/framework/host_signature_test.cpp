// What the host layer does differently per host: signature ('FXTC', 'KeyG',
// 'Cbst', 'PrMr') and version (old hosts below 12.12, 12.12, 13.0), one row
// per host, every behaviour that depends on them in its columns.
#include <gtest/gtest.h>

#include <ostream>

#include "hosted_effect.h"
#include "plugin_raster_api.h"

namespace {

struct HostRow {
  const char* name;
  A_long signature;
  PF_SpecVersion version;
  bool afterEffects;           // IsAfterEffects, and the output origin is reported
  bool worldSuite;             // acquired at construction (a new host)
  bool kind2Made;              // NewRaster(kind 2) gives an (8-bit) raster
  int32_t floatKind;           // pixel kind of NewRaster(kind 4)
  bool cbstDeep;               // IsDeepRasterOnHostCbst of a 16-bit raster
  bool keyGFixed;              // SetFloatParam stores 16.16 instead of a double
  int32_t refreshUI;           // RefreshUIOnOldHost's result (0 also raises REFRESH_UI)
  bool pixelDataCallbacks;     // Describe asks get_pixel_data8/16 for pointers
  PF_ModeFlags transformFlags; // TransformRasterParams' mode flags
  PF_Field transformField;     // ...and field, with the host rendering the upper field
};

// A failing case prints as its name, not as a byte dump.
void PrintTo(const HostRow& c, std::ostream* os) { *os << c.name; }

const HostRow kRows[] = {
    {"old host 11.0", PF_FourCC("FXTC"), {11, 0}, true, false, true, 0, false, false, 0, false, 0, PF_Field_UPPER},
    {"12.12", PF_FourCC("FXTC"), {12, 12}, true, true, false, 4, false, false, 1, true, 0, PF_Field_UPPER},
    {"13.0", PF_FourCC("FXTC"), {13, 0}, true, true, false, 4, false, false, 0, false, 0, PF_Field_UPPER},
    {"KeyG", PF_FourCC("KeyG"), {13, 28}, false, true, false, 4, false, true, 1, true, 1, PF_Field_UPPER},
    {"Cbst", PF_FourCC("Cbst"), {13, 28}, false, true, false, 4, true, false, 1, true, 0, PF_Field_UPPER},
    {"PrMr", PF_FourCC("PrMr"), {13, 28}, false, true, false, 4, false, false, 1, false, 0, PF_Field_FRAME},
};

// The project is built by an After Effects host rendering the upper field
// (Wavecrest refuses to set up elsewhere); each command then carries the
// row's signature and version.
class HostSignature : public ::testing::TestWithParam<HostRow> {
 protected:
  static svhost::HostOptions UpperField() {
    svhost::HostOptions options;
    options.field = PF_Field_UPPER;
    return options;
  }

  svtest::HostedCall AsRow(PF_EffectWorld* output = nullptr) {
    const HostRow& row = GetParam();
    return svtest::HostedCall{output, [row](PF_InData& in) {
                                in.appl_id = row.signature;
                                in.version = row.version;
                              }};
  }

  svtest::HostedEffect fx{UpperField()};
};

TEST_P(HostSignature, HostFacts) {
  const HostRow& row = GetParam();
  PF_EffectWorld output = fx.NewWorld(4, 4);
  output.origin_x = 7;
  output.origin_y = 3;
  PF_OutFlags flags = 0;
  fx.Run(
      [&](PluginHost_AE_Impl& h) {
        EXPECT_EQ(h.IsAfterEffects(), row.afterEffects);
        EXPECT_EQ(h.GetOutputOriginX(), row.afterEffects ? 7 : 0);
        EXPECT_EQ(h.GetOutputOriginY(), row.afterEffects ? 3 : 0);
        EXPECT_EQ(h.worldSuite != nullptr, row.worldSuite);
        EXPECT_EQ(h.colorParamSuite != nullptr, row.worldSuite);
        EXPECT_EQ(h.RefreshUIOnOldHost(), row.refreshUI);
        flags = h.outData->out_flags;
      },
      AsRow(&output));
  EXPECT_EQ((flags & PF_OutFlag_REFRESH_UI) != 0, row.refreshUI == 0);
}

TEST_P(HostSignature, RasterKinds) {
  const HostRow& row = GetParam();
  fx.Run(
      [&](PluginHost_AE_Impl& h) {
        int32_t err = -1;
        PluginRaster_API* kind2 = h.NewRaster(4, 2, 2, &err, 0);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(kind2 != nullptr, row.kind2Made);
        if (kind2) {
          EXPECT_EQ(kind2->GetPixelKind(), 0);
        }
        h.ReleaseRaster(kind2);

        PluginRaster_API* flt = h.NewRaster(4, 2, 4, &err, 0);
        ASSERT_NE(flt, nullptr);
        EXPECT_EQ(flt->GetPixelKind(), row.floatKind);
        PluginRaster_API* deep = h.NewRaster(4, 2, 1, &err, 0);
        ASSERT_NE(deep, nullptr);
        EXPECT_EQ(deep->GetPixelKind(), 1);
        EXPECT_EQ(h.IsDeepRasterOnHostCbst(deep), row.cbstDeep);
        PluginRasterInfo info{};
        h.DescribeRaster(deep, &info);
        EXPECT_EQ(fx.Calls("get_pixel_data8").size(), row.pixelDataCallbacks ? 1u : 0u);
        EXPECT_EQ(fx.Calls("get_pixel_data16").size(), row.pixelDataCallbacks ? 1u : 0u);
        h.ReleaseRaster(flt);
        h.ReleaseRaster(deep);
      },
      AsRow());
  EXPECT_EQ(fx.host().worlds().LiveCount(), 0u);
}

TEST_P(HostSignature, FloatParameterStorage) {
  const HostRow& row = GetParam();
  fx.Retype(4, PF_Param_FLOAT_SLIDER);
  fx.Run(
      [&](PluginHost_AE_Impl& h) {
        const double value = 1.5;
        h.SetFloatParam(4, 0, &value);
        EXPECT_EQ(h.params[4]->uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
        if (row.keyGFixed) {
          EXPECT_EQ(h.params[4]->u.fd.value, 98304);
        } else {
          EXPECT_EQ(h.params[4]->u.fs_d.value, 1.5);
        }
      },
      AsRow());
  // The host takes the changed value over.
  if (!row.keyGFixed) {
    EXPECT_EQ(fx.effect().params[4].def.u.fs_d.value, 1.5);
  }
}

TEST_P(HostSignature, TransformModeFlagsAndField) {
  const HostRow& row = GetParam();
  fx.Run(
      [&](PluginHost_AE_Impl& h) {
        int32_t err = 0;
        PluginRaster_API* source = h.NewRaster(2, 2, 0, &err, 0);
        PluginRaster_API* destination = h.NewRaster(2, 2, 0, &err, 0);
        const PF_Pixel red{255, 255, 0, 0};
        h.inData->utils->fill(h.inData->effect_ref, &red, nullptr, &svtest::ImageOf(source));
        EXPECT_EQ(h.TransformRasterParams(source, destination, PF_Xfer_COPY, 1.0, 0, 0, 1, 1, 0), PF_Err_NONE);
        const auto calls = fx.Calls("transform_world");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0]["args"]["flags"], row.transformFlags);
        EXPECT_EQ(calls[0]["args"]["field"], row.transformField);
        // Rendering the upper field writes rows 0, 2, ... only.
        const PF_EffectWorld& d = svtest::ImageOf(destination);
        EXPECT_EQ(svtest::Pixel8(d, 0, 0).alpha, 255);
        EXPECT_EQ(svtest::Pixel8(d, 0, 1).alpha, row.transformField == PF_Field_FRAME ? 255 : 0);
        h.ReleaseRaster(source);
        h.ReleaseRaster(destination);
      },
      AsRow());
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostSignature, ::testing::ValuesIn(kRows), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

} // namespace

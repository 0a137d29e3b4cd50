// Wavecrest's parameter set as the host records it, and the rules that
// enable and disable parameters as values change.
#include <gtest/gtest.h>

#include <map>

#include "pf_suites.h"
#include "project_fixture.h"
#include "report/plugin_info.h"
#include "sequence_data.h"

using svtest::ProjectFixture;

namespace {

// One row per declared parameter from 1 to 49: type name, the label's bytes as hex with their
// count, and the declared flags.
struct Declared {
  int index;
  const char* type;
  const char* labelHex; // GBK bytes
  size_t labelBytes;
  PF_ParamFlags flags;
};

// clang-format off
const Declared kDeclared[] = {
    {1, "LAYER", "d2f4c6b5b2e32020202020", 11, 0},
    {2, "POPUP", "c6b5b5c0202020", 7, 2},
    {3, "GROUP_START", "b7b6cea7b5f7d5fb2020202020202020202020", 19, 32},
    {4, "FIX_SLIDER", "b9e6c4a320", 5, 2},
    {5, "FIX_SLIDER", "512028c6bdbbacb6c82020202029", 14, 2},
    {6, "FIX_SLIDER", "5375622042617365", 8, 2},
    {7, "FIX_SLIDER", "42617365", 4, 2},
    {8, "FIX_SLIDER", "4d6964", 3, 2},
    {9, "FIX_SLIDER", "33b1b6c6b520", 6, 2},
    {10, "GROUP_END", "", 0, 0},
    {11, "GROUP_START", "b7f9b6c8202031", 7, 32},
    {12, "CHECKBOX", "bca4bbee2020", 6, 2},
    {13, "POPUP", "c0e0d0cd", 4, 2},
    {14, "POINT", "b7b6cea720203120c7f8d3f220202031", 16, 2},
    {15, "POINT", "b7b6cea720203120b7b6cea720202032", 16, 2},
    {16, "POPUP", "cfc2bdb5202020", 7, 66},
    {17, "FIX_SLIDER", "cfc2bdb5cab1bce420202020205b7365635d", 18, 34},
    {18, "POPUP", "cae4b3f62020204d696e2f4d6178", 14, 2},
    {19, "FIX_SLIDER", "4d696e", 3, 34},
    {20, "FIX_SLIDER", "4d6178", 3, 34},
    {21, "FIX_SLIDER", "cae4b3f620202031", 8, 0},
    {22, "GROUP_END", "", 0, 0},
    {23, "GROUP_START", "b7b6cea7202032", 7, 32},
    {24, "CHECKBOX", "bca4bbee2020", 6, 2},
    {25, "POPUP", "c0e0d0cd", 4, 2},
    {26, "POINT", "b7b6cea720203220c7f8d3f220202031", 16, 2},
    {27, "POINT", "b7b6cea720203220c7f8d3f220202032", 16, 2},
    {28, "POPUP", "cfc2bdb5202020", 7, 66},
    {29, "FIX_SLIDER", "cfc2bdb5cab1bce420202020205b7365635d", 18, 34},
    {30, "POPUP", "cae4b3f62020204d696e2f4d6178", 14, 2},
    {31, "FIX_SLIDER", "4d696e", 3, 34},
    {32, "FIX_SLIDER", "4d6178", 3, 34},
    {33, "FIX_SLIDER", "cae4b3f620202032", 8, 0},
    {34, "GROUP_END", "", 0, 0},
    {35, "GROUP_START", "b7b6cea7202033", 7, 32},
    {36, "CHECKBOX", "bca4bbee2020", 6, 2},
    {37, "POPUP", "c0e0d0cd", 4, 2},
    {38, "POINT", "b7b6cea720203320c7f8d3f220202031", 16, 2},
    {39, "POINT", "b7b6cea720203320c7f8d3f220202032", 16, 2},
    {40, "POPUP", "cfc2bdb5202020", 7, 66},
    {41, "FIX_SLIDER", "cfc2bdb5cab1bce420202020205b7365635d", 18, 34},
    {42, "POPUP", "cae4b3f62020204d696e2f4d6178", 14, 2},
    {43, "FIX_SLIDER", "4d696e", 3, 34},
    {44, "FIX_SLIDER", "4d6178", 3, 34},
    {45, "FIX_SLIDER", "cae4b3f620202033", 8, 0},
    {46, "GROUP_END", "", 0, 0},
    {47, "CHECKBOX", "cab9d3c3bacfb3c920667073", 12, 66},
    {48, "FIX_SLIDER", "c3bfc3ebb9d8bcfcd6a120202020202020202020", 20, 34},
    {49, "NO_DATA", "c3fcc1ee20202020", 8, 0},
};

// Fixed-slider bounds in 16.16 fixed point, where 0x10000 is 1.0 and n << 16 is n; precision is
// the number of decimals shown.
struct Slider {
  PF_Fixed dflt, validMin, validMax, sliderMin, sliderMax;
  short precision;
};
// Shared by parameters 6 to 9: default 1.0, valid 0 to 50, slider 0 to 5.
const Slider kZoneGain{0x10000, 0, 50 << 16, 0, 5 << 16, 1};
// Default 0.5 (0x8000), valid 0 to 10, slider 0 to 3, two decimals; the same for each range's
// falloff time.
const Slider kFalloffTime{0x8000, 0, 10 << 16, 0, 3 << 16, 2};
const Slider kMin{0, -(10000 << 16), 10000 << 16, -(100 << 16), 100 << 16, 1};
const Slider kMax{100 << 16, -(10000 << 16), 10000 << 16, -(100 << 16), 100 << 16, 1};
// An Output slider accepts -10000 to 10000, but its slider covers only 0 to 100.
const Slider kOutput{0, -(10000 << 16), 10000 << 16, 0, 100 << 16, 1};
// Every FIX_SLIDER of the table has an entry, keyed by parameter index; rows repeated per range
// share a Slider.
const std::map<int, Slider> kSliders = {
    {4, {0x10000, 0, 10000 << 16, 0, 5 << 16, 1}},
    {5, {0x0000199A, 0x00000042, 0x10000, 0x00000042, 0x10000, 3}},
    {6, kZoneGain}, {7, kZoneGain}, {8, kZoneGain}, {9, kZoneGain},
    {17, kFalloffTime}, {29, kFalloffTime}, {41, kFalloffTime},
    {19, kMin}, {31, kMin}, {43, kMin},
    {20, kMax}, {32, kMax}, {44, kMax},
    {21, kOutput}, {33, kOutput}, {45, kOutput},
    {48, {10 << 16, 1 << 16, 200 << 16, 1 << 16, 60 << 16, 2}},
};

// A popup's item list as hex bytes, its number of items and its 1-based default, which the
// declared value must equal.
struct Popup {
  const char* itemsHex;
  short choices, dflt;
};
const char kListB[] = "b7f9b6c8bef9bae220202020202020207cb7f9b6c8b7e5d6b520202020207cbfaa2fb9d82020b4a5b7a2c6f720";
const char kListC[] = "cbb2bce42020207ccfdfd0d420207cd6b8cafd202020202020207ccede20202028d2bbcce5bbaf20202029";
const char kListD[] = "20302e2e3130307c20302e2e317c202d312e2e2b317c20302e2e3336307c202d3138302e2e2b3138307c20d7d4b6a8d2e5";
const std::map<int, Popup> kPopups = {
    {2, {"d7f320207cd3d22020207c4d6978", 3, 3}},
    {13, {kListB, 3, 1}}, {25, {kListB, 3, 1}}, {37, {kListB, 3, 1}},
    {16, {kListC, 4, 1}}, {28, {kListC, 4, 1}}, {40, {kListC, 4, 1}},
    {18, {kListD, 6, 1}}, {30, {kListD, 6, 1}}, {42, {kListD, 6, 1}},
};

// Checkbox defaults: range 1 starts active, ranges 2 and 3 inactive, and parameter 47 on.
const std::map<int, int> kCheckboxes = {{12, 1}, {24, 0}, {36, 0}, {47, 1}};

struct Point {
  int pctX, pctY;   // declared default, percent of the layer
  double x, y;      // the instance's value on a 1920 x 1080 layer
};
// Default percent times the layer size: 10 % of 1920 is 192 and 30 % of 1080 is 324.
const std::map<int, Point> kPoints = {
    {14, {10, 30, 192, 324}},   {15, {30, 65, 576, 702}},  {26, {35, 60, 672, 648}},
    {27, {50, 90, 960, 972}},   {38, {55, 60, 1056, 648}}, {39, {70, 90, 1344, 972}},
};
// clang-format on

const PF_ParamUIFlags kDisabled = PF_PUI_DISABLED;

} // namespace

TEST(WavecrestParams, DeclaredExactlyAsTheTable) {
  svhost::Host host;
  svhost::LoadedPlugin& plugin = host.LoadPlugin(svtest::WavecrestPlugin());
  ASSERT_TRUE(plugin.Usable());
  // numParams counts index 0, the input layer, which the table leaves out, so 50 parameters cover
  // rows 1 to 49.
  EXPECT_EQ(plugin.numParams, 50);
  ASSERT_EQ(plugin.params.size(), 50u);
  for (const auto& row : kDeclared) {
    SCOPED_TRACE("parameter " + std::to_string(row.index));
    const svhost::ParamState& p = plugin.params[size_t(row.index)];
    const PF_ParamDef& d = p.def;
    EXPECT_STREQ(svhost::ParamTypeName(d.param_type), row.type);
    EXPECT_EQ(d.uu.id, row.index);
    EXPECT_EQ(svhost::HexBytes(p.nameBytes), row.labelHex);
    EXPECT_EQ(p.nameBytes.size(), row.labelBytes);
    EXPECT_EQ(d.flags, row.flags);
    // Parameter 49 alone is a custom-UI control of 300 × 15 with PF_PUI_DONT_ERASE_CONTROL; every
    // other row has no UI flags and no size.
    const bool command = row.index == 49;
    EXPECT_EQ(d.ui_flags, command ? PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL : 0);
    EXPECT_EQ(d.ui_width, command ? 300 : 0);
    EXPECT_EQ(d.ui_height, command ? 15 : 0);
    // A slider's value must equal its default, with no display flags and empty value strings.
    if (auto s = kSliders.find(row.index); s != kSliders.end()) {
      const PF_FixedSliderDef& fd = d.u.fd;
      EXPECT_EQ(fd.value, s->second.dflt);
      EXPECT_EQ(fd.dephault, s->second.dflt);
      EXPECT_EQ(fd.valid_min, s->second.validMin);
      EXPECT_EQ(fd.valid_max, s->second.validMax);
      EXPECT_EQ(fd.slider_min, s->second.sliderMin);
      EXPECT_EQ(fd.slider_max, s->second.sliderMax);
      EXPECT_EQ(fd.precision, s->second.precision);
      EXPECT_EQ(fd.display_flags, 0);
      EXPECT_EQ(fd.value_str[0], 0);
      EXPECT_EQ(fd.value_desc[0], 0);
    }
    if (auto pp = kPopups.find(row.index); pp != kPopups.end()) {
      EXPECT_EQ(svhost::HexBytes(p.popupItems), pp->second.itemsHex);
      EXPECT_EQ(d.u.pd.num_choices, pp->second.choices);
      EXPECT_EQ(d.u.pd.dephault, pp->second.dflt);
      EXPECT_EQ(d.u.pd.value, pp->second.dflt);
    }
    if (auto c = kCheckboxes.find(row.index); c != kCheckboxes.end()) {
      EXPECT_EQ(d.u.bd.value, c->second);
      EXPECT_EQ(d.u.bd.dephault, c->second);
      EXPECT_EQ(p.checkboxText, " ");
    }
    if (auto pt = kPoints.find(row.index); pt != kPoints.end()) {
      // Point defaults are declared as percentages in 16.16, the value starting at the default;
      // the pixel value an instance holds is checked in the next test.
      EXPECT_EQ(d.u.td.x_dephault, pt->second.pctX << 16);
      EXPECT_EQ(d.u.td.y_dephault, pt->second.pctY << 16);
      EXPECT_EQ(d.u.td.x_value, d.u.td.x_dephault);
      EXPECT_EQ(d.u.td.restrict_bounds, 0);
    }
    if (row.index == 1) {
      EXPECT_EQ(d.u.ld.dephault, PF_LayerDefault_NONE);
    }
  }
  ASSERT_TRUE(plugin.customUI.has_value());
  EXPECT_EQ(plugin.customUI->events, PF_CustomEFlag_EFFECT);
  // The custom UI takes Effect Controls events only and asks no width for comp, layer or preview.
  EXPECT_EQ(plugin.customUI->comp_ui_width + plugin.customUI->layer_ui_width + plugin.customUI->preview_ui_width, 0);
  EXPECT_TRUE(host.messages().List().empty());
}

TEST(WavecrestParams, PointDefaultsArePercentOfTheLayer) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  for (const auto& [index, pt] : kPoints) {
    SCOPED_TRACE(index);
    // Each value is the percentage's pixel position on a 1920 × 1080 layer in 16.16: 192 × 65536
    // for parameter 14's x.
    EXPECT_EQ(fx.params[size_t(index)].def.u.td.x_value, PF_Fixed(pt.x * 65536));
    EXPECT_EQ(fx.params[size_t(index)].def.u.td.y_value, PF_Fixed(pt.y * 65536));
  }
}

namespace {

// The UI flags the host recorded for each parameter, by index.
std::map<int, PF_ParamUIFlags> UiFlags(const svhost::EffectInstance& fx) {
  std::map<int, PF_ParamUIFlags> flags;
  // Index 0 is skipped; the map holds each parameter's flags by index.
  for (size_t i = 1; i < fx.params.size(); ++i) flags[int(i)] = fx.params[i].uiFlags;
  return flags;
}

void ExpectDisabled(const svhost::EffectInstance& fx, std::initializer_list<int> disabled,
                    std::initializer_list<int> enabled) {
  auto flags = UiFlags(fx);
  // Each flag word must be exactly PF_PUI_DISABLED or exactly 0, so any extra bit fails; an index
  // missing from the map reads 0.
  for (int i : disabled) EXPECT_EQ(flags[i], kDisabled) << "parameter " << i << " should be disabled";
  for (int i : enabled) EXPECT_EQ(flags[i], 0) << "parameter " << i << " should be enabled";
}

} // namespace

TEST(WavecrestParamsUI, FreshInstance) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  // Range 1's falloff is instant and its preset not custom, so its time (17) and Min/Max (19, 20)
  // are disabled; ranges 2 and 3 are inactive, so their blocks are disabled; Use Comp FPS is on,
  // so 48 is disabled.
  ExpectDisabled(fx, {17, 19, 20, 25, 26, 27, 28, 29, 30, 31, 32, 37, 38, 39, 40, 41, 42, 43, 44, 48},
                 {13, 14, 15, 16, 18});
  // Never disabled: the Active boxes, the outputs, the spectrum group and the command row.
  ExpectDisabled(fx, {}, {1, 2, 3, 4, 5, 12, 21, 24, 33, 36, 45, 47});
  // The command row keeps its control flags rather than 0 or PF_PUI_DISABLED.
  EXPECT_EQ(fx.params[49].uiFlags, PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL);
  EXPECT_GE(fx.uiRefreshes, 1);
}

TEST(WavecrestParamsUI, FollowsChanges) {
  struct Change {
    int index;
    nlohmann::json value;
  };
  // Changes apply in order; only listed indices are checked. Switching range 2 on enables its
  // block while its falloff time and Min/Max stay disabled, as its falloff is instant and its
  // preset not custom.
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::initializer_list<int> disabled, enabled;
  } cases[] = {
      {"falloff linear enables its time", {{16, 2}}, {}, {17}},
      {"falloff exponential enables its time", {{16, 3}}, {}, {17}},
      {"falloff none disables its time", {{16, 4}}, {17}, {}},
      {"falloff back to instant", {{16, 3}, {16, 1}}, {17}, {}},
      {"custom preset enables min and max", {{18, 6}}, {}, {19, 20}},
      {"other preset disables them again", {{18, 6}, {18, 2}}, {19, 20}, {18}},
      {"range 1 off disables its block", {{16, 2}, {18, 6}, {12, 0}}, {13, 14, 15, 16, 17, 18, 19, 20}, {12, 21}},
      {"range 2 on", {{24, 1}}, {29, 31, 32}, {25, 26, 27, 28, 30}},
      {"range 3 on with timed falloff and custom preset",
       {{36, 1}, {40, 2}, {42, 6}},
       {},
       {37, 38, 39, 40, 41, 42, 43, 44}},
      {"use comp fps off enables keyframes per second", {{47, 0}}, {}, {48}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture per case, so each starts from the fresh instance above.
    ProjectFixture f;
    auto& fx = f.Apply(svtest::WavecrestPlugin());
    for (const auto& ch : c.changes) f.Set(fx, ch.index, ch.value);
    ExpectDisabled(fx, c.disabled, c.enabled);
  }
}

// applyState is normal while any Active box is on: turning range 1 off leaves none on, and turning
// range 3 on brings it back.
TEST(WavecrestParamsUI, ApplyLookFollowsTheActiveBoxes) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  using wavecrest::SpectrumSequenceData;
  EXPECT_EQ(f.ReadRecord<SpectrumSequenceData>(fx).applyState, wavecrest::kApplyNormal);
  f.Set(fx, 12, 0);
  EXPECT_EQ(f.ReadRecord<SpectrumSequenceData>(fx).applyState, wavecrest::kApplyDisabled);
  f.Set(fx, 36, 1);
  EXPECT_EQ(f.ReadRecord<SpectrumSequenceData>(fx).applyState, wavecrest::kApplyNormal);
}

// Without the param-utils suite the update changes no flags and asks no refresh, yet applyState
// still follows the boxes, and exactly one failure message is posted.
TEST(WavecrestParamsUI, MissingSuiteChangesNoLookButStillTheButton) {
  ProjectFixture f;
  auto& fx = f.Apply(svtest::WavecrestPlugin());
  const auto before = UiFlags(fx);
  const int refreshes = fx.uiRefreshes;
  f.host.suites().Remove(kPFParamUtilsSuite, kPFParamUtilsSuiteVersion2);
  f.host.messages().Clear();
  f.Set(fx, 12, 0);
  EXPECT_EQ(UiFlags(fx), before);
  EXPECT_EQ(fx.uiRefreshes, refreshes);
  EXPECT_EQ(f.ReadRecord<wavecrest::SpectrumSequenceData>(fx).applyState, wavecrest::kApplyDisabled);
  ASSERT_EQ(f.host.messages().List().size(), 1u);
  EXPECT_EQ(f.host.messages().List()[0], "sv Wavecrest (UPDATE_PARAMS_UI): Failed to acquire suite.");
}

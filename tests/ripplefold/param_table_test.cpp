// The parameter definitions Ripplefold hands to add_param, row by row,
// against an expected table written out independently: label bytes (as hex)
// and byte counts, types, flags, float limits, defaults, and nothing else set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "param_table.h"

namespace {

using ripplefold::BuildParamDef;
using ripplefold::kParamTable;
using ripplefold::kParamTableSize;

constexpr PF_ParamType kGroupStart = 13;
constexpr PF_ParamType kGroupEnd = 14;
constexpr PF_ParamType kFloat = 10;
constexpr PF_ParamType kCheckbox = 4;
constexpr PF_ParamType kNoData = 9;
constexpr PF_ParamFlags kCannotTimeVary = 2;
constexpr PF_ParamFlags kCollapseTwirly = 32;

struct Limits {
  float validMin, validMax, sliderMin, sliderMax, dephault;
  int precision;
};

struct ExpectedParam {
  int index;
  PF_ParamType type;
  const char* labelHex; // "" for no label
  size_t labelBytes;
  PF_ParamFlags flags;
  Limits limits; // float sliders only
};

constexpr Limits kNone = {};

const ExpectedParam kExpected[] = {
    {1, kGroupStart, "c9e8d6c320", 5, kCollapseTwirly, kNone},
    {2, kFloat, "c0fdd7d32020202020", 9, kCannotTimeVary, {0, 999, 0, 999, 10, 0}},
    {3, kFloat, "b2e3d1d3b3d92020202020205b7365635d", 17, kCannotTimeVary, {-100, 100, -0.1f, 0.1f, 0, 2}},
    {4, kCheckbox, "c0fdd7d320c4dcbcfbb6c82020202020202020", 19, kCannotTimeVary, kNone},
    {5, kNoData, "c3fcc1ee20202020", 8, 0, kNone},
    {6, kGroupEnd, "", 0, 0, kNone},
    {7, kGroupStart, "d6d8b8b4cafd2020", 8, kCollapseTwirly, kNone},
    {8, kFloat, "58204f6666736574", 8, kCollapseTwirly, {-100000, 100000, -100, 100, 0, 1}},          // X Offset
    {9, kFloat, "59204f6666736574", 8, kCollapseTwirly, {-100000, 100000, -100, 100, 0, 1}},          // Y Offset
    {10, kFloat, "5a204f6666736574", 8, kCollapseTwirly, {-100000, 100000, -100, 100, 10, 1}},        // Z Offset
    {11, kFloat, "5820526f74617465", 8, kCollapseTwirly, {-100000, 100000, -180, 180, 0, 1}},         // X Rotate
    {12, kFloat, "5920526f74617465", 8, kCollapseTwirly, {-100000, 100000, -180, 180, 0, 1}},         // Y Rotate
    {13, kFloat, "5a20526f74617465", 8, kCollapseTwirly, {-100000, 100000, -180, 180, 0, 1}},         // Z Rotate
    {14, kFloat, "5363616c65", 5, kCollapseTwirly, {-1000, 1000, -20, 20, 0, 1}},                     // Scale
    {15, kFloat, "4f706163697479", 7, kCollapseTwirly, {-1000, 1000, -20, 20, 0, 1}},                 // Opacity
    {16, kFloat, "58204f66667365742052616e646f6d", 15, kCollapseTwirly, {-100000, 100000, -100, 100, 0, 1}},
    {17, kFloat, "59204f66667365742052616e646f6d", 15, kCollapseTwirly, {-100000, 100000, -100, 100, 0, 1}},
    {18, kFloat, "5a204f66667365742052616e646f6d", 15, kCollapseTwirly, {-100000, 100000, -100, 100, 0, 1}},
    {19, kGroupEnd, "", 0, 0, kNone},
    {20, kGroupStart, "d1d3b3d920", 5, kCollapseTwirly, kNone},
    {21, kFloat, "d6d8b8b4d1d3b3d9202020202020205b7365635d", 20, kCollapseTwirly, {-100, 100, -0.1f, 0.1f, 0, 2}},
    {22, kFloat, "d7aabbbbd1d3b3d920202020202020205b7365635d", 21, kCollapseTwirly,
     {-100, 100, -0.1f, 0.1f, 0, 2}},
    {23, kGroupEnd, "", 0, 0, kNone},
};

std::string Hex(const char* bytes, size_t count) {
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
    hex += pair;
  }
  return hex;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

int g_label_copies = 0;
A_char* CountingStrcpy(A_char* dest, const A_char* src) {
  ++g_label_copies;
  return std::strcpy(dest, src);
}

PF_ParamDef Build(int row) {
  PF_ParamDef def;
  std::memset(&def, 0xA5, sizeof def); // the builder must clear what it does not set
  BuildParamDef(kParamTable[row], CountingStrcpy, &def);
  return def;
}

void ExpectFloatSlider(const ExpectedParam& e, PF_ParamDef* def) {
  PF_FloatSliderDef& fs = def->u.fs_d;
  EXPECT_EQ(fs.valid_min, e.limits.validMin);
  EXPECT_EQ(fs.valid_max, e.limits.validMax);
  EXPECT_EQ(fs.slider_min, e.limits.sliderMin);
  EXPECT_EQ(fs.slider_max, e.limits.sliderMax);
  EXPECT_EQ(fs.dephault, e.limits.dephault);
  EXPECT_EQ(fs.value, static_cast<double>(e.limits.dephault));
  EXPECT_EQ(fs.precision, e.limits.precision);
  EXPECT_EQ(fs.display_flags, 0);
  fs.valid_min = fs.valid_max = fs.slider_min = fs.slider_max = fs.dephault = 0;
  fs.value = 0;
  fs.precision = 0;
}

void ExpectCheckbox(PF_ParamDef* def) {
  PF_CheckBoxDef& bd = def->u.bd;
  EXPECT_EQ(bd.value, 1);
  EXPECT_EQ(bd.dephault, 1);
  ASSERT_NE(bd.u_name, nullptr);
  EXPECT_EQ(std::strlen(bd.u_name), 4u);
  EXPECT_EQ(Hex(bd.u_name, std::strlen(bd.u_name)), "d7d4b6af"); // "自动"
  bd.value = 0;
  bd.dephault = 0;
  bd.u_name = nullptr;
}

void ExpectCommandRow(PF_ParamDef* def) {
  EXPECT_EQ(def->ui_flags, 2 | 128); // PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL
  EXPECT_EQ(def->ui_width, 300);
  EXPECT_EQ(def->ui_height, 15);
  def->ui_flags = 0;
  def->ui_width = def->ui_height = 0;
}

TEST(ParamTable, EveryDefinitionMatchesTheExpectedTable) {
  static_assert(sizeof(kExpected) / sizeof(kExpected[0]) == 23, "23 parameters after the input layer");
  ASSERT_EQ(kParamTableSize, 23);
  for (int row = 0; row < kParamTableSize; ++row) {
    const ExpectedParam& e = kExpected[row];
    SCOPED_TRACE("parameter " + std::to_string(e.index));
    PF_ParamDef def = Build(row);

    EXPECT_EQ(def.uu.id, e.index);
    EXPECT_EQ(def.param_type, e.type);
    EXPECT_EQ(def.flags, e.flags);
    const size_t label_bytes = strnlen(def.name, sizeof def.name);
    EXPECT_EQ(label_bytes, e.labelBytes);
    EXPECT_EQ(Hex(def.name, label_bytes), e.labelHex);

    if (e.type == kFloat) ExpectFloatSlider(e, &def);
    if (e.type == kCheckbox) ExpectCheckbox(&def);
    if (e.type == kNoData) ExpectCommandRow(&def);

    // With every checked field cleared, the record is all zeros again.
    def.uu.id = 0;
    def.param_type = 0;
    def.flags = 0;
    std::memset(def.name, 0, label_bytes);
    EXPECT_TRUE(AllZero(&def, sizeof def)) << "a field beyond the expected ones is set";
  }
}

TEST(ParamTable, LimitsAreSinglePrecision) {
  // 0.1 is stored as the float nearest to one tenth, not a rounded double.
  const PF_ParamDef layer_delay = Build(2);
  EXPECT_EQ(Bits(layer_delay.u.fs_d.slider_max), 0x3DCCCCCDu);
  EXPECT_EQ(Bits(layer_delay.u.fs_d.slider_min), 0xBDCCCCCDu);
  EXPECT_EQ(static_cast<double>(layer_delay.u.fs_d.slider_max), 0.100000001490116119384765625);
}

TEST(ParamTable, LabelsGoThroughTheGivenStrcpy) {
  g_label_copies = 0;
  for (int row = 0; row < kParamTableSize; ++row) Build(row);
  EXPECT_EQ(g_label_copies, 20); // every parameter but the three group ends
}

TEST(ParamTable, FlagValuesAreTheHostsBits) {
  EXPECT_EQ(PF_ParamFlag_COLLAPSE_TWIRLY, kCollapseTwirly);
  EXPECT_EQ(PF_ParamFlag_START_COLLAPSED, kCollapseTwirly);
  EXPECT_EQ(PF_ParamFlag_CANNOT_TIME_VARY, kCannotTimeVary);
  EXPECT_EQ(PF_Param_FLOAT_SLIDER, kFloat);
  EXPECT_EQ(PF_Param_GROUP_START, kGroupStart);
  EXPECT_EQ(PF_Param_GROUP_END, kGroupEnd);
  EXPECT_EQ(PF_Param_CHECKBOX, kCheckbox);
  EXPECT_EQ(PF_Param_NO_DATA, kNoData);
}

} // namespace

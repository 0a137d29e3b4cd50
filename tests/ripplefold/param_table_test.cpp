// The parameter definitions Ripplefold hands to add_param, row by row,
// against the expected table (expected_params.h): label bytes and byte
// counts, types, flags, float limits, defaults, and nothing else set.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "expected_params.h"
#include "param_table.h"

namespace {

using ripplefold::BuildParamDef;
using ripplefold::kParamTable;
using ripplefold::kParamTableSize;

using namespace rftest;

// Renders `count` bytes as lowercase two-digit hex, so labels are compared byte for byte whatever
// their encoding. The cast to unsigned char keeps bytes above 0x7f at two digits instead of
// sign-extending them, and `pair` holds two digits plus the terminator.
std::string Hex(const char* bytes, size_t count) {
  std::string hex;
  char pair[3];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
    hex += pair;
  }
  return hex;
}

// Copies the float's bits out with memcpy, so a limit is checked at its exact single-precision
// bits rather than by a value comparison after promotion.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Reports whether every byte is zero. It runs after each checked field has been cleared, so any
// byte still set is either a field the expected table doesn't cover or leftover 0xA5 fill.
bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// Global so that the plain function CountingStrcpy can update it. Only
// LabelsGoThroughTheGivenStrcpy resets it and reads it.
int g_label_copies = 0;
A_char* CountingStrcpy(A_char* dest, const A_char* src) {
  ++g_label_copies;
  return std::strcpy(dest, src);
}

PF_ParamDef Build(int row) {
  PF_ParamDef def;
  // With the 0xA5 fill, any byte the builder leaves untouched stays nonzero and fails the later
  // AllZero check.
  std::memset(&def, 0xA5, sizeof def); // the builder must clear what it does not set
  BuildParamDef(kParamTable[row], CountingStrcpy, &def);
  return def;
}

// Checks each slider field, then zeroes it so that AllZero sees only unchecked fields. `value` is
// compared as a double built from the float default.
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

// The checkbox text is checked by length and hex bytes. The pointer is then nulled because it
// would otherwise fail the all-zero check. If the ASSERT fails, it leaves only this helper, and
// the uncleared fields then also fail AllZero.
void ExpectCheckbox(PF_ParamDef* def) {
  PF_CheckBoxDef& bd = def->u.bd;
  EXPECT_EQ(bd.value, kCheckboxDefault);
  EXPECT_EQ(bd.dephault, kCheckboxDefault);
  ASSERT_NE(bd.u_name, nullptr);
  EXPECT_EQ(std::strlen(bd.u_name), 4u);
  EXPECT_EQ(Hex(bd.u_name, std::strlen(bd.u_name)), kCheckboxTextHex);
  bd.value = 0;
  bd.dephault = 0;
  bd.u_name = nullptr;
}

void ExpectCommandRow(PF_ParamDef* def) {
  EXPECT_EQ(def->ui_flags, kCommandRowUiFlags);
  EXPECT_EQ(def->ui_width, kCommandRowWidth);
  EXPECT_EQ(def->ui_height, kCommandRowHeight);
  def->ui_flags = 0;
  def->ui_width = def->ui_height = 0;
}

TEST(ParamTable, EveryDefinitionMatchesTheExpectedTable) {
  ASSERT_EQ(size_t(kParamTableSize), kExpectedParamCount);
  for (int row = 0; row < kParamTableSize; ++row) {
    const ExpectedParam& e = kExpectedParams[row];
    SCOPED_TRACE("parameter " + std::to_string(e.index));
    PF_ParamDef def = Build(row);

    EXPECT_EQ(def.uu.id, e.index);
    EXPECT_EQ(def.param_type, e.type);
    EXPECT_EQ(def.flags, e.flags);
    // strnlen is bounded by the name buffer, so an unterminated label still yields a count instead
    // of reading past it.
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
    // Only the label's own bytes are cleared. Any byte after its terminator must already be zero
    // for the check below to pass.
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

// Builds every row once and counts how many labels went through the strcpy passed to
// BuildParamDef.
TEST(ParamTable, LabelsGoThroughTheGivenStrcpy) {
  g_label_copies = 0;
  for (int row = 0; row < kParamTableSize; ++row) Build(row);
  EXPECT_EQ(g_label_copies, 20); // every parameter but the three group ends
}

TEST(ParamTable, FlagValuesAreTheHostsBits) {
  EXPECT_EQ(PF_ParamFlag_COLLAPSE_TWIRLY, kCollapseTwirly);
  // Both SDK names are expected to equal one bit, so the expected table keeps a single constant
  // for them.
  EXPECT_EQ(PF_ParamFlag_START_COLLAPSED, kCollapseTwirly);
  EXPECT_EQ(PF_ParamFlag_CANNOT_TIME_VARY, kCannotTimeVary);
  EXPECT_EQ(PF_Param_FLOAT_SLIDER, kFloat);
  EXPECT_EQ(PF_Param_GROUP_START, kGroupStart);
  EXPECT_EQ(PF_Param_GROUP_END, kGroupEnd);
  EXPECT_EQ(PF_Param_CHECKBOX, kCheckbox);
  EXPECT_EQ(PF_Param_NO_DATA, kNoData);
}

} // namespace

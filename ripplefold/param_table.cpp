/*
 * Holds the effect's 23 parameters after the input layer as constant rows, and turns one row into
 * a host parameter definition. A compile-time check requires each row to sit at its own index
 * minus one. BuildParamDef zeroes the record, copies the label with the host's string copy, and
 * fills the union member the row's type needs: float slider limits, the checkbox default and its
 * text, or the command row's custom UI size.
 */
#include "param_table.h"

#include <cstring>

namespace ripplefold {

namespace {

// These values cannot be keyframed; the flag is used for Copies, Layer Delay and Copy Visibility.
constexpr PF_ParamFlags kFixed = PF_ParamFlag_CANNOT_TIME_VARY;
// A group starts collapsed; a slider shows its own twirl collapsed.
constexpr PF_ParamFlags kTwirl = PF_ParamFlag_COLLAPSE_TWIRLY;

// All zeros, for rows that are not float sliders; BuildParamDef reads a range only for float
// sliders.
constexpr FloatSliderRange kNoRange = {};
// Fields in order: valid min and max, slider min and max, default, decimals. Copies therefore runs
// from 0 to 999 in whole numbers, with a default of 10.
constexpr FloatSliderRange kCopiesRange = {0.0f, 999.0f, 0.0f, 999.0f, 10.0f, 0};
// Delays accept ±100 s but the slider spans only ±0.1 s, shown to 2 decimals, with a default of 0.
constexpr FloatSliderRange kDelayRange = {-100.0f, 100.0f, -0.1f, 0.1f, 0.0f, 2};
constexpr FloatSliderRange kOffsetRange = {-100000.0f, 100000.0f, -100.0f, 100.0f, 0.0f, 1};
// Differs from kOffsetRange only in its default of 10.
constexpr FloatSliderRange kZOffsetRange = {-100000.0f, 100000.0f, -100.0f, 100.0f, 10.0f, 1};
constexpr FloatSliderRange kRotateRange = {-100000.0f, 100000.0f, -180.0f, 180.0f, 0.0f, 1};
// Used by Scale and Opacity.
constexpr FloatSliderRange kStepRange = {-1000.0f, 1000.0f, -20.0f, 20.0f, 0.0f, 1};

constexpr PF_ParamType kGroup = PF_Param_GROUP_START;
constexpr PF_ParamType kEnd = PF_Param_GROUP_END;
constexpr PF_ParamType kFloat = PF_Param_FLOAT_SLIDER;

} // namespace

// Labels of parameters 8 to 18 are plain ASCII and exact: the copies'
// expressions find those parameters by these names.
constexpr ParamRow kParamTable[kParamTableSize] = {
    // "设置 "
    {kSettingsGroup, kGroup, "\xc9\xe8\xd6\xc3 ", kTwirl, kNoRange},
    // "例子     "
    {kCopies, kFloat, "\xc0\xfd\xd7\xd3     ", kFixed, kCopiesRange},
    // "层延迟      [sec]"
    {kLayerDelay, kFloat, "\xb2\xe3\xd1\xd3\xb3\xd9      [sec]", kFixed, kDelayRange},
    // "例子 能见度        "
    {kCopyVisibility, PF_Param_CHECKBOX, "\xc0\xfd\xd7\xd3 \xc4\xdc\xbc\xfb\xb6\xc8        ", kFixed, kNoRange},
    // "命令    "
    {kCommand, PF_Param_NO_DATA, "\xc3\xfc\xc1\xee    ", 0, kNoRange},
    {kSettingsGroupEnd, kEnd, nullptr, 0, kNoRange},
    // "重复数  "
    {kCopyTransformGroup, kGroup, "\xd6\xd8\xb8\xb4\xca\xfd  ", kTwirl, kNoRange},
    {kXOffset, kFloat, "X Offset", kTwirl, kOffsetRange},
    {kYOffset, kFloat, "Y Offset", kTwirl, kOffsetRange},
    {kZOffset, kFloat, "Z Offset", kTwirl, kZOffsetRange},
    {kXRotate, kFloat, "X Rotate", kTwirl, kRotateRange},
    {kYRotate, kFloat, "Y Rotate", kTwirl, kRotateRange},
    {kZRotate, kFloat, "Z Rotate", kTwirl, kRotateRange},
    {kScale, kFloat, "Scale", kTwirl, kStepRange},
    {kOpacity, kFloat, "Opacity", kTwirl, kStepRange},
    {kXOffsetRandom, kFloat, "X Offset Random", kTwirl, kOffsetRange},
    {kYOffsetRandom, kFloat, "Y Offset Random", kTwirl, kOffsetRange},
    {kZOffsetRandom, kFloat, "Z Offset Random", kTwirl, kOffsetRange},
    {kCopyTransformGroupEnd, kEnd, nullptr, 0, kNoRange},
    // "延迟 "
    {kDelayGroup, kGroup, "\xd1\xd3\xb3\xd9 ", kTwirl, kNoRange},
    // "重复延迟       [sec]"
    {kRepeatDelay, kFloat, "\xd6\xd8\xb8\xb4\xd1\xd3\xb3\xd9       [sec]", kTwirl, kDelayRange},
    // "转换延迟        [sec]"
    {kTransformDelay, kFloat, "\xd7\xaa\xbb\xbb\xd1\xd3\xb3\xd9        [sec]", kTwirl, kDelayRange},
    {kDelayGroupEnd, kEnd, nullptr, 0, kNoRange},
};

namespace {

// Rows left out would be zero-filled (index 0) by the declared size.
constexpr bool EveryRowAtItsIndex() {
  // Row i must carry index i + 1. For example, row 0 is kSettingsGroup (1) and row 22 is
  // kDelayGroupEnd (23).
  for (int i = 0; i < kParamTableSize; ++i)
    if (kParamTable[i].index != i + 1) return false;
  return true;
}
static_assert(EveryRowAtItsIndex(), "one row per parameter after the input layer, in index order");

} // namespace

// Stored by pointer in the checkbox definition; a string literal has static storage, so the
// pointer stays valid.
const char* const kCopyVisibilityText = "\xd7\xd4\xb6\xaf"; // "自动"

namespace {

// value and dephault both come from the row's default, so a newly added slider starts at its
// default.
void FillFloatSlider(const FloatSliderRange& range, PF_FloatSliderDef* fs) {
  fs->value = range.dephault;
  fs->valid_min = range.validMin;
  fs->valid_max = range.validMax;
  fs->slider_min = range.sliderMin;
  fs->slider_max = range.sliderMax;
  fs->dephault = range.dephault;
  fs->precision = range.precision;
  fs->display_flags = PF_ValueDisplayFlag_NONE;
}

// The same default goes to value as a PF_ParamValue and to dephault as a PF_Boolean.
void FillCheckbox(PF_CheckBoxDef* bd) {
  bd->value = kCopyVisibilityDefault;
  bd->dephault = static_cast<PF_Boolean>(kCopyVisibilityDefault);
  bd->u_name = kCopyVisibilityText;
}

// The NO_DATA row has no value; it reserves a 300 by 15 area with custom control flags for the
// buttons.
void FillCommandRow(PF_ParamDef* def) {
  def->ui_flags = kCommandRowUiFlags;
  def->ui_width = kCommandRowWidth;
  def->ui_height = kCommandRowHeight;
}

} // namespace

// The memset leaves every field the row does not set at zero. A null label leaves the name empty,
// and group rows reach the default case with nothing more to fill.
void BuildParamDef(const ParamRow& row, AnsiStrcpy copy_label, PF_ParamDef* def) {
  std::memset(def, 0, sizeof(*def));
  // Setting the ID to the index keeps the rule that each parameter's ID equals its index.
  def->uu.id = row.index;
  def->param_type = row.type;
  if (row.label) copy_label(def->name, row.label);
  def->flags = row.flags;
  switch (row.type) {
    case PF_Param_FLOAT_SLIDER: FillFloatSlider(row.range, &def->u.fs_d); break;
    case PF_Param_CHECKBOX: FillCheckbox(&def->u.bd); break;
    case PF_Param_NO_DATA: FillCommandRow(def); break;
    default: break;
  }
}

} // namespace ripplefold

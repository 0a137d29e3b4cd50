// Ripplefold's parameter set as data: one row per parameter after the input
// layer, in index order, and the function that turns a row into the
// definition record handed to the host's add_param.
#pragma once

#include <cstdint>

#include "param_ids.h"
#include "pf_effect.h"

namespace ripplefold {

// Limits and default of a float slider, as the host stores them: single
// precision (0.1 is the float nearest to one tenth).
struct FloatSliderRange {
  float validMin, validMax;
  float sliderMin, sliderMax;
  float dephault;
  int16_t precision; // decimals shown
};

struct ParamRow {
  ParamIndex index;
  PF_ParamType type;
  const char* label; // GBK bytes, trailing spaces included; null for group ends
  PF_ParamFlags flags;
  FloatSliderRange range; // float sliders only
};

constexpr int kParamTableSize = kNumParams - 1;
extern const ParamRow kParamTable[kParamTableSize];

// The Copy Visibility checkbox: on by default, "自动" beside the box.
constexpr PF_ParamValue kCopyVisibilityDefault = 1;
extern const char* const kCopyVisibilityText;

// The command row that the Repeat and Clean buttons are drawn in.
constexpr PF_ParamUIFlags kCommandRowUiFlags = PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL;
constexpr A_short kCommandRowWidth = 300;
constexpr A_short kCommandRowHeight = 15;

// The host's ANSI strcpy, with which labels are copied into definitions.
using AnsiStrcpy = A_char* (*)(A_char* dest, const A_char* src);

// Fills *def, from all zeros, with the definition of one row.
void BuildParamDef(const ParamRow& row, AnsiStrcpy copy_label, PF_ParamDef* def);

} // namespace ripplefold

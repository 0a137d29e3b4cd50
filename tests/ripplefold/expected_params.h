// Ripplefold's 23 parameters after the input layer, written out
// independently of the effect's own table: label bytes (as hex) and byte
// counts, types, flags and the float sliders' limits. Checked against what
// the effect builds and against what the host records.
#pragma once

#include <cstddef>

#include "pf_effect.h"

namespace rftest {

constexpr PF_ParamType kGroupStart = 13;
constexpr PF_ParamType kGroupEnd = 14;
constexpr PF_ParamType kFloat = 10;
constexpr PF_ParamType kCheckbox = 4;
constexpr PF_ParamType kNoData = 9;
constexpr PF_ParamFlags kCannotTimeVary = 2;
constexpr PF_ParamFlags kCollapseTwirly = 32;

// The checkbox (parameter 4): on by default, "自动" beside the box.
constexpr const char* kCheckboxTextHex = "d7d4b6af";
constexpr A_long kCheckboxDefault = 1;

// The command row (parameter 5): PF_PUI_CONTROL | PF_PUI_DONT_ERASE_CONTROL.
constexpr PF_ParamUIFlags kCommandRowUiFlags = 2 | 128;
constexpr short kCommandRowWidth = 300;
constexpr short kCommandRowHeight = 15;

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

// clang-format off
constexpr ExpectedParam kExpectedParams[] = {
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
// clang-format on

constexpr size_t kExpectedParamCount = sizeof(kExpectedParams) / sizeof(kExpectedParams[0]);
static_assert(kExpectedParamCount == 23, "23 parameters after the input layer");

} // namespace rftest

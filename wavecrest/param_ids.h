// Wavecrest's parameter indices. Each parameter's ID equals its index; index 0
// is the host's input layer.
#pragma once

namespace wavecrest {

enum ParamIndex : int {
  kInput = 0,
  kAudioLayer = 1,
  kChannel = 2,
  kSpectrumGroup = 3,
  kScale = 4,
  kQ = 5,
  kSubBase = 6,
  kBase = 7,
  kMid = 8,
  kTreble = 9,
  kSpectrumGroupEnd = 10,
  kRange1Group = 11, // ranges 2 and 3 follow at kRangeStride and 2 * kRangeStride
  kRange1Active = 12,
  kRange1Type = 13,
  kRange1CornerA = 14,
  kRange1CornerB = 15,
  kRange1Falloff = 16,
  kRange1FalloffTime = 17,
  kRange1OutputPreset = 18,
  kRange1Min = 19,
  kRange1Max = 20,
  kRange1Output = 21,
  kRange1GroupEnd = 22,
  kUseCompFps = 47,
  kKeyframesPerSecond = 48,
  kCommand = 49,
  kNumParams = 50 // including the input layer
};

constexpr int kRangeCount = 3;
constexpr int kRangeStride = 12;

// The index of a range parameter: RangeParam(r, kRange1Active) for r = 0, 1, 2.
constexpr int RangeParam(int range, ParamIndex range1_index) { return range1_index + range * kRangeStride; }

// Popup values (1-based, in item order).
enum ChannelValue : int { kChannelLeft = 1, kChannelRight = 2, kChannelMix = 3 };
enum RangeType : int { kTypeAverage = 1, kTypePeak = 2, kTypeTrigger = 3 };
enum FalloffMode : int { kFalloffInstant = 1, kFalloffLinear = 2, kFalloffExponential = 3, kFalloffNone = 4 };
enum OutputPreset : int {
  kPreset0To100 = 1,
  kPreset0To1,
  kPresetMinus1To1,
  kPreset0To360,
  kPresetMinus180To180,
  kPresetCustom
};

} // namespace wavecrest

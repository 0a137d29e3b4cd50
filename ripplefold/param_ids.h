// Ripplefold's parameter indices. Each parameter's ID equals its index; index 0
// is the host's input layer.
#pragma once

namespace ripplefold {

enum ParamIndex : int {
  kInput = 0,
  kSettingsGroup = 1,
  kCopies = 2,
  kLayerDelay = 3,
  kCopyVisibility = 4,
  kCommand = 5,
  kSettingsGroupEnd = 6,
  kCopyTransformGroup = 7,
  kXOffset = 8,
  kYOffset = 9,
  kZOffset = 10,
  kXRotate = 11,
  kYRotate = 12,
  kZRotate = 13,
  kScale = 14,
  kOpacity = 15,
  kXOffsetRandom = 16,
  kYOffsetRandom = 17,
  kZOffsetRandom = 18,
  kCopyTransformGroupEnd = 19,
  kDelayGroup = 20,
  kRepeatDelay = 21,
  kTransformDelay = 22,
  kDelayGroupEnd = 23,
  kNumParams = 24 // including the input layer
};

} // namespace ripplefold

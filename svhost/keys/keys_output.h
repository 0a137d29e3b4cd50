// What `svhost keys` writes: the Output keyframes of each range as JSON, CSV
// or the host's keyframe clipboard text for a Slider Control.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/model.h"
#include "range_spec.h"

namespace svhost {

struct RangeKeys {
  int range;           // 1, 2 or 3
  RangeSpec spec;
  double minimum, maximum; // the output interval
  std::vector<Keyframe> keys;
};

struct KeysResult {
  std::string audio;
  FrameRate fps;
  std::optional<double> keyframesPerSecond; // when the composition rate is not used
  A_Time workStart, workEnd;
  int width = 1920, height = 1080;
  std::vector<RangeKeys> ranges;
};

std::string KeysJson(const KeysResult& result);
// One row per keyframe time, one column per range.
std::string KeysCsv(const KeysResult& result);
// The text the host pastes as Slider keyframes, one block per range.
std::string KeysClipboard(const KeysResult& result);

} // namespace svhost

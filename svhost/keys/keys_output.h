// What `svhost keys` writes: the Output keyframes of each range as JSON, CSV
// or the host's keyframe clipboard text for a Slider Control. Each writer
// streams its text keyframe by keyframe, so the text of a long run is never
// held in memory as a whole.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "project/model.h"
#include "range_spec.h"

namespace svhost {

struct RangeKeys {
  int range; // 1, 2 or 3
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

// The document nlohmann::json's dump(2) gives, with a final newline.
void WriteKeysJson(std::ostream& out, const KeysResult& result);
// One row per keyframe time, one column per range.
void WriteKeysCsv(std::ostream& out, const KeysResult& result);
// The text the host pastes as Slider keyframes, one block per range.
void WriteKeysClipboard(std::ostream& out, const KeysResult& result);

// Streams `result` as `format` ("json", "csv" or "ae") to `path` through an
// OutputFile (a temporary file renamed into place once complete, so that a
// failed run leaves the old file; "-" is standard output). Throws OutputError
// naming the file and the reason when it cannot be written.
void WriteKeysOutput(const std::string& path, const std::string& format, const KeysResult& result);

// The same texts as strings, for short results.
std::string KeysJson(const KeysResult& result);
std::string KeysCsv(const KeysResult& result);
std::string KeysClipboard(const KeysResult& result);

} // namespace svhost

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

// A range's level as the effect measures it before mapping (0 to 1), over
// the keyframe steps: nearest-rank percentiles.
struct LevelStats {
  double min = 0, median = 0, p90 = 0, p99 = 0, max = 0;
  size_t count = 0;
};

struct RangeKeys {
  int range; // 1, 2 or 3
  RangeSpec spec;
  double minimum, maximum; // the output interval
  std::vector<Keyframe> keys;
  std::optional<LevelStats> level = std::nullopt; // when measured
};

struct KeysResult {
  std::string audio;
  FrameRate fps;
  std::optional<double> keyframesPerSecond; // when the composition rate is not used
  A_Time workStart, workEnd;
  int width = 1920, height = 1080;
  std::vector<RangeKeys> ranges;
};

// Moves every keyframe by `seconds` (rounded to its time's units); times may
// fall before 0.
void ShiftKeyframes(KeysResult& result, double seconds);

// "range 1 level: min 0.012, median 0.2, 90% 0.41, max 0.77 (levels 0.2-0.9)":
// one line a range, for standard error.
std::string LevelReport(const RangeKeys& range);

// The document nlohmann::json's dump(2) gives, with a final newline. A range
// with a measured level gains "level" (min, median, p90, p99, max) and
// "levels" (the window used, low and high).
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

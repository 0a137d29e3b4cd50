// What `svhost keys` writes, streamed keyframe by keyframe: the JSON text is
// the document nlohmann::json prints, the CSV has one row per moment with a
// column per range, the clipboard text one block per range.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "keys/keys_output.h"

namespace svhost {
namespace {

using nlohmann::json;

Keyframe Key(A_long value, A_u_long scale, std::vector<double> v) { return {{value, scale}, std::move(v)}; }

RangeKeys Range(int range, const std::string& spec, double min, double max, std::vector<Keyframe> keys) {
  RangeKeys rk{range, RangeSpec{}, min, max, std::move(keys)};
  rk.spec.text = spec;
  return rk;
}

KeysResult Result(std::vector<RangeKeys> ranges) {
  KeysResult r;
  r.audio = "songs/\"live\" \xc3\xa9t\xc3\xa9.wav";
  r.fps = {30000, 1001};
  r.workStart = {0, 30000};
  r.workEnd = {90000, 30000};
  r.ranges = std::move(ranges);
  return r;
}

// The document as a whole, built as a tree and printed by the library.
json Document(const KeysResult& r) {
  json ranges = json::array();
  for (const auto& rk : r.ranges) {
    json keys = json::array();
    for (const auto& k : rk.keys)
      keys.push_back({{"time", {{"value", k.time.value}, {"scale", k.time.scale}}},
                      {"seconds", double(k.time.value) / double(k.time.scale)},
                      {"value", k.value.size() == 1 ? json(k.value[0]) : json(k.value)}});
    ranges.push_back({{"range", rk.range},
                      {"spec", rk.spec.text},
                      {"output", {{"min", rk.minimum}, {"max", rk.maximum}}},
                      {"keyframes", keys}});
  }
  return {{"audio", r.audio},
          {"fps", {r.fps.num, r.fps.den}},
          {"keyframesPerSecond", r.keyframesPerSecond ? json(*r.keyframesPerSecond) : json(nullptr)},
          {"workArea", {{"start", 0.0}, {"end", 3.0}}},
          {"ranges", ranges}};
}

TEST(KeysOutput, StreamedJsonIsTheLibrarysDocument) {
  struct Case {
    const char* name;
    KeysResult result;
  } cases[] = {
      {"two ranges",
       Result({Range(1, "bands=0-4", 0, 100, {Key(0, 2997, {0.0}), Key(99, 2997, {100.0}), Key(198, 2997, {1e-300})}),
               Range(3, "bands=20-31,out=-1..+1", -1, 1,
                     {Key(0, 2997, {-0.0}), Key(99, 2997, {0.1 + 0.2}), Key(198, 2997, {-1.0})})})},
      {"a range without keyframes", Result({Range(2, "bands=5-9", 0, 360, {})})},
      {"a keyframe of two numbers", Result({Range(1, "x", 0, 1, {Key(-30, 100, {1.5, -2.25}), Key(7, 100, {})})})},
      {"no ranges", Result({})},
  };
  cases[1].result.keyframesPerSecond = 12.5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeysJson(c.result), Document(c.result).dump(2) + "\n");
  }
}

// Ranges with keyframes at different moments: one row per moment in time
// order, an empty cell where a range has none; of two keyframes at one
// moment the later one's value.
TEST(KeysOutput, CsvRowsMergeTheRangesByMoment) {
  const KeysResult r = Result(
      {Range(1, "a", 0, 1, {Key(0, 10, {0.5}), Key(5, 10, {0.25}), Key(10, 10, {1.0})}),
       Range(3, "b", 0, 1,
             {Key(-5, 10, {2.0}), Key(10, 20, {3.0}), Key(1, 1, {4.0}), Key(20, 20, {5.0}), Key(30, 10, {6.0})})});
  EXPECT_EQ(KeysCsv(r),
            "seconds,range1,range3\n"
            "-0.5,,2.0\n"
            "0.0,0.5,\n"
            "0.5,0.25,3.0\n"
            "1.0,1.0,5.0\n"
            "3.0,,6.0\n");
}

TEST(KeysOutput, ClipboardTextHasABlockPerRangeInFrames) {
  KeysResult r = Result(
      {Range(1, "a", 0, 1, {Key(0, 30, {0.5}), Key(1, 30, {0.125})}), Range(2, "b", 0, 1, {Key(15, 30, {-1.0})})});
  r.fps = {30, 1};
  EXPECT_EQ(KeysClipboard(r),
            "Adobe After Effects 8.0 Keyframe Data\r\n\r\n"
            "\tUnits Per Second\t30.0\r\n"
            "\tSource Width\t1920\r\n"
            "\tSource Height\t1080\r\n"
            "\tSource Pixel Aspect Ratio\t1\r\n"
            "\tComp Pixel Aspect Ratio\t1\r\n"
            "\r\nEffects\tSlider Control #1\tSlider #2\r\n\tFrame\t\r\n"
            "\t0\t0.5\t\r\n"
            "\t1\t0.125\t\r\n"
            "\r\nEffects\tSlider Control #2\tSlider #2\r\n\tFrame\t\r\n"
            "\t15\t-1.0\t\r\n"
            "\r\n\r\nEnd of Keyframe Data\r\n");
}

// The frame column: a keyframe on a frame is that whole number, any other
// moment the exact fraction's nearest double, never seconds x rate with its
// rounding (0.28 s x 25 is 7.000000000000001 in doubles).
TEST(KeysOutput, ClipboardFramesAreWholeOnAFrameAndExactOtherwise) {
  struct Case {
    FrameRate fps;
    A_Time time;
    const char* frame;
  } cases[] = {
      {{25, 1}, {700, 2500}, "7"},                       // 0.28 s
      {{25, 1}, {0, 2500}, "0"},                         //
      {{25, 1}, {-100, 2500}, "-1"},                     // before the layer starts
      {{30, 1}, {12345, 100}, "3703.5"},                 // a keyframe between frames
      {{30000, 1001}, {999999, 2997}, "10000"},          // 10101 steps of 99/2997 s
      {{30000, 1001}, {99, 2997}, "0.99000099000099"},   // 10000/10101
      {{30000, 1001}, {100, 1000}, "2.997002997002997"}, // 0.1 s: 3000/1001
      {{30000, 1001}, {1001, 30000}, "1"},               // a frame in the rate's own scale
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    KeysResult r = Result({Range(1, "a", 0, 1, {Key(c.time.value, c.time.scale, {0.5})})});
    r.fps = c.fps;
    const std::string text = KeysClipboard(r);
    EXPECT_NE(text.find("\tFrame\t\r\n\t" + std::string(c.frame) + "\t0.5\t\r\n"), std::string::npos) << text;
  }
}

} // namespace
} // namespace svhost

#include "keys_output.h"

#include "output/output_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

namespace svhost {

using nlohmann::json;

namespace {

// A number that reads back to the same double, spelled as nlohmann::json's
// dump() spells it (its own shortest round-trip conversion; "null" for what
// is not finite), written into `text` without a json value or a string per
// number: a run writes a few of them per keyframe.
void AppendNum(std::string& text, double v) {
  if (!std::isfinite(v)) {
    text += "null";
    return;
  }
  char digits[64];
  const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, v);
  text.append(digits, size_t(end - digits));
}

std::string Num(double v) {
  std::string text;
  AppendNum(text, v);
  return text;
}

template <typename Int>
void AppendInt(std::string& text, Int v) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, v);
  text.append(digits, size_t(result.ptr - digits));
}

double Value(const Keyframe& k) { return k.value.empty() ? 0.0 : k.value[0]; }

// The frame of `t` at `fps` for the clipboard text: t.value / t.scale seconds
// times num / den frames a second, worked out as one fraction in integers.
// A keyframe on a frame is that whole number ("7"); any other moment is the
// fraction's nearest double, from one division of exact integers, so no
// rounding of the seconds shows ("7.000000000000001" for frame 7 at 29.97).
void AppendFrame(std::string& text, const A_Time& t, const FrameRate& fps) {
  __int128 top = __int128(t.value) * fps.num;
  __int128 bottom = __int128(t.scale) * fps.den;
  if (bottom == 0) {
    text += "null";
    return;
  }
  if (bottom < 0) top = -top, bottom = -bottom;
  __int128 a = top < 0 ? -top : top, b = bottom;
  while (b != 0) a = std::exchange(b, a % b); // a: the greatest common divisor
  if (a > 1) top /= a, bottom /= a;
  if (bottom == 1)
    AppendInt(text, int64_t(top));
  else
    AppendNum(text, double(top) / double(bottom));
}

double Seconds(const Keyframe& k) { return TimeToSeconds(k.time); }

std::string Spaces(int level) { return std::string(size_t(2 * level), ' '); }

// `value` as dump(2) writes it when it sits `level` levels deep.
std::string Indented(const json& value, int level) {
  const std::string text = value.dump(2);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '\n') out += Spaces(level);
  }
  return out;
}

// `"key": value` at `level`, without the separator that follows it.
void Member(std::ostream& out, int level, const char* key, const json& value) {
  out << Spaces(level) << json(key).dump() << ": " << Indented(value, level);
}

// One keyframe as an element of a range's "keyframes" array (level 4), its
// members in dump()'s order: seconds, time (scale, value), value. Built in
// `text` (reused from keyframe to keyframe) and written in one piece.
void KeyframeJson(std::ostream& out, const Keyframe& k, std::string& text) {
  text.assign("        {\n          \"seconds\": ");
  AppendNum(text, Seconds(k));
  text += ",\n          \"time\": {\n            \"scale\": ";
  AppendInt(text, k.time.scale);
  text += ",\n            \"value\": ";
  AppendInt(text, k.time.value);
  text += "\n          },\n          \"value\": ";
  if (k.value.size() == 1)
    AppendNum(text, k.value[0]);
  else
    text += Indented(json(k.value), 5);
  text += "\n        }";
  out.write(text.data(), std::streamsize(text.size()));
}

void KeyframesJson(std::ostream& out, const std::vector<Keyframe>& keys) {
  out << "      \"keyframes\": ";
  if (keys.empty()) {
    out << "[]";
    return;
  }
  out << "[\n";
  std::string text;
  for (size_t i = 0; i < keys.size(); ++i) {
    KeyframeJson(out, keys[i], text);
    out << (i + 1 < keys.size() ? ",\n" : "\n");
  }
  out << "      ]";
}

// A range object (level 2): keyframes, level and levels when measured,
// output, range, spec.
void RangeJson(std::ostream& out, const RangeKeys& rk) {
  out << "    {\n";
  KeyframesJson(out, rk.keys);
  out << ",\n";
  if (rk.level) {
    const LevelStats& l = *rk.level;
    Member(out, 3, "level", {{"min", l.min}, {"median", l.median}, {"p90", l.p90}, {"p99", l.p99}, {"max", l.max}});
    out << ",\n";
    Member(out, 3, "levels", {{"low", rk.spec.levelLo}, {"high", rk.spec.levelHi}});
    out << ",\n";
  }
  Member(out, 3, "output", {{"min", rk.minimum}, {"max", rk.maximum}});
  out << ",\n";
  Member(out, 3, "range", rk.range);
  out << ",\n";
  Member(out, 3, "spec", rk.spec.text);
  out << "\n    }";
}

// The column of each range in the row at `seconds`: the value of the last
// keyframe of that range at that moment, empty where it has none.
struct CsvCursor {
  const std::vector<Keyframe>* keys;
  size_t next = 0;
  bool Done() const { return next >= keys->size(); }
  double NextSeconds() const { return Seconds((*keys)[next]); }
};

// A level to three decimals, as a person reads it.
std::string Level(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

} // namespace

void ShiftKeyframes(KeysResult& result, double seconds) {
  for (auto& rk : result.ranges)
    for (auto& k : rk.keys) k.time.value += A_long(std::llround(seconds * double(k.time.scale)));
}

std::string LevelReport(const RangeKeys& rk) {
  if (!rk.level) return "";
  const LevelStats& l = *rk.level;
  return "range " + std::to_string(rk.range) + " level before mapping: min " + Level(l.min) + ", median " +
         Level(l.median) + ", 90th percentile " + Level(l.p90) + ", 99th percentile " + Level(l.p99) + ", max " +
         Level(l.max) + " (levels " + Level(rk.spec.levelLo) + "-" + Level(rk.spec.levelHi) +
         (rk.spec.levelsAuto ? ", chosen from the song" : "") + ")";
}

void WriteKeysJson(std::ostream& out, const KeysResult& r) {
  out << "{\n";
  Member(out, 1, "audio", r.audio);
  out << ",\n";
  Member(out, 1, "fps", {r.fps.num, r.fps.den});
  out << ",\n";
  Member(out, 1, "keyframesPerSecond", r.keyframesPerSecond ? json(*r.keyframesPerSecond) : json(nullptr));
  out << ",\n  \"ranges\": ";
  if (r.ranges.empty()) {
    out << "[]";
  } else {
    out << "[\n";
    for (size_t i = 0; i < r.ranges.size(); ++i) {
      RangeJson(out, r.ranges[i]);
      out << (i + 1 < r.ranges.size() ? ",\n" : "\n");
    }
    out << "  ]";
  }
  out << ",\n";
  Member(out, 1, "workArea", {{"start", TimeToSeconds(r.workStart)}, {"end", TimeToSeconds(r.workEnd)}});
  out << "\n}\n";
}

void WriteKeysCsv(std::ostream& out, const KeysResult& r) {
  // Rows in time order, merged across the ranges (each range's keyframes are
  // in time order; normally every range has keyframes at the same times).
  std::vector<CsvCursor> cursors;
  out << "seconds";
  for (const auto& rk : r.ranges) {
    out << ",range" << rk.range;
    cursors.push_back({&rk.keys});
  }
  out << "\n";
  std::string row; // reused from row to row
  for (;;) {
    bool any = false;
    double seconds = 0.0;
    for (const auto& c : cursors) {
      if (c.Done()) continue;
      if (!any || c.NextSeconds() < seconds) seconds = c.NextSeconds();
      any = true;
    }
    if (!any) break;
    row.clear();
    AppendNum(row, seconds);
    for (CsvCursor& c : cursors) {
      row += ',';
      const size_t cell = row.size();
      for (; !c.Done() && c.NextSeconds() == seconds; ++c.next) {
        row.resize(cell);
        AppendNum(row, Value((*c.keys)[c.next]));
      }
    }
    row += '\n';
    out.write(row.data(), std::streamsize(row.size()));
  }
}

void WriteKeysClipboard(std::ostream& out, const KeysResult& r) {
  const double fps = r.fps.PerSecond();
  out << "Adobe After Effects 8.0 Keyframe Data\r\n\r\n"
      << "\tUnits Per Second\t" << Num(fps) << "\r\n"
      << "\tSource Width\t" << r.width << "\r\n"
      << "\tSource Height\t" << r.height << "\r\n"
      << "\tSource Pixel Aspect Ratio\t1\r\n"
      << "\tComp Pixel Aspect Ratio\t1\r\n";
  for (const auto& rk : r.ranges) {
    out << "\r\nEffects\tSlider Control #" << rk.range << "\tSlider #2\r\n\tFrame\t\r\n";
    std::string line; // reused from keyframe to keyframe
    for (const auto& k : rk.keys) {
      line.assign("\t");
      AppendFrame(line, k.time, r.fps);
      line += '\t';
      AppendNum(line, Value(k));
      line += "\t\r\n";
      out.write(line.data(), std::streamsize(line.size()));
    }
  }
  out << "\r\n\r\nEnd of Keyframe Data\r\n";
}

namespace {

template <typename Writer>
std::string ToText(Writer write, const KeysResult& r) {
  std::ostringstream out;
  write(out, r);
  return out.str();
}

} // namespace

void WriteKeysOutput(const std::string& path, const std::string& format, const KeysResult& r) {
  auto write = format == "json" ? WriteKeysJson : format == "csv" ? WriteKeysCsv : WriteKeysClipboard;
  // Streamed keyframe by keyframe into the output file, which replaces the
  // target only once every byte is written (and says why when it cannot).
  OutputFile out(path);
  write(out.Stream(), r);
  out.Commit();
}

std::string KeysJson(const KeysResult& r) { return ToText(WriteKeysJson, r); }
std::string KeysCsv(const KeysResult& r) { return ToText(WriteKeysCsv, r); }
std::string KeysClipboard(const KeysResult& r) { return ToText(WriteKeysClipboard, r); }

} // namespace svhost

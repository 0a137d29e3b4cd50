/*
 * Turns a comma-separated --range text into a RangeSpec. Each "key=value" part is matched against
 * a table of keys and handed to that key's reader, which checks the value, fills the spec's fields
 * or throws KeysError prefixed with the label and key. The spec keeps the text and the keys in the
 * order given, for Gives(). After all parts are read, a trigger's two levels become one threshold.
 * BandCentreHz serves both hz= and the band table, and CornersFor turns the parsed bands and
 * levels into layer pixels.
 */
#include "range_spec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace svhost {

namespace {

// Declared ahead because ReadHz builds its error message with them before their definitions below.
std::string FixedTwo(double v);
std::string Trimmed(double v);

// getline yields no part for an empty text (so ParseRangeSpec returns the defaults) and drops a
// trailing empty field, but keeps inner ones: "a,,b" gives an empty middle part, which is then
// refused as no key.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

// used == size refuses trailing text such as "0.5s", and isfinite refuses "inf" and "nan"; the
// exceptions stod throws on junk or out-of-range input end in the same error.
double Number(const std::string& text, const std::string& where) {
  try {
    size_t used = 0;
    double v = std::stod(text, &used);
    if (used == text.size() && std::isfinite(v)) return v;
  } catch (const std::exception&) {}
  throw KeysError(where + ": '" + text + "' is not a number");
}

// "A<sep>B" (or a single "A" when allowed) as two numbers.
std::pair<double, double> Pair(const std::string& value, const std::string& sep, const std::string& where,
                               bool single_ok) {
  // A leading minus belongs to the first number, and a minus after an
  // exponent's "e" (1e-3) to its number: the separator is the first other.
  size_t at = value.find(sep, value.size() && value[0] == '-' ? 1 : 0);
  // Only a "-" separator skips an exponent's minus: "1e-3-2" finds '-' at 2 after 'e', moves on to
  // 4, and gives {0.001, 2}; "-1-2" starts searching at 1 and gives {-1, 2}.
  while (at != std::string::npos && sep == "-" && at > 0 && (value[at - 1] == 'e' || value[at - 1] == 'E'))
    at = value.find(sep, at + 1);
  if (at == std::string::npos) {
    if (!single_ok) throw KeysError(where + ": expected two numbers as A" + sep + "B");
    double v = Number(value, where);
    return {v, v};
  }
  return {Number(value.substr(0, at), where), Number(value.substr(at + sep.size()), where)};
}

void ReadBands(RangeSpec& spec, const std::string& value, const std::string& where) {
  auto [lo, hi] = Pair(value, "-", where, true);
  // A single number gives lo == hi, so "bands=7" selects band 7 alone; 31 is the last of
  // kBandCount bands.
  if (lo != std::floor(lo) || hi != std::floor(hi) || lo < 0 || hi > 31 || lo > hi)
    throw KeysError(where + ": bands are whole numbers from 0 to 31, low first");
  spec.bandLo = int(lo);
  spec.bandHi = int(hi);
}

// The bands whose centre lies in [low, high] Hz.
// "40-120", "40-120Hz" and "40Hz-120Hz" alike: a unit after a number is
// dropped, in any case.
std::string WithoutHz(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // "hz" counts as a unit only before the end or a '-': "40Hz-120hz" becomes "40-120", while
    // "hz" anywhere else is kept and then fails as a number.
    const bool unit = i + 1 < value.size() && (value[i] == 'h' || value[i] == 'H') &&
                      (value[i + 1] == 'z' || value[i + 1] == 'Z') && (i + 2 == value.size() || value[i + 2] == '-');
    if (unit) {
      ++i;
      continue;
    }
    out += value[i];
  }
  return out;
}

void ReadHz(RangeSpec& spec, const std::string& value, const std::string& where) {
  // Unlike bands=, hz= needs both ends (single_ok is false).
  auto [lo, hi] = Pair(WithoutHz(value), "-", where, false);
  if (lo < 0 || lo > hi) throw KeysError(where + ": frequencies are Hz from 0, low first");
  int first = -1, last = -1;
  for (int band = 0; band < kBandCount; ++band) {
    const double centre = BandCentreHz(band);
    // Both ends are inclusive, and the bands' centres rise with their number, so first and last
    // bound a contiguous run.
    if (centre < lo || centre > hi) continue;
    if (first < 0) first = band;
    last = band;
  }
  // No centre inside: the message names the highest band below lo and the lowest above hi, only
  // those that exist (an interval above every centre names just the one below).
  if (first < 0) {
    int below = -1, above = -1;
    for (int band = 0; band < kBandCount; ++band) {
      if (BandCentreHz(band) < lo) below = band;
      if (BandCentreHz(band) > hi && above < 0) above = band;
    }
    std::string nearest;
    for (int band : {below, above})
      if (band >= 0)
        nearest += std::string(nearest.empty() ? "" : " and ") + "band " + std::to_string(band) + " at " +
                   FixedTwo(BandCentreHz(band)) + " Hz";
    throw KeysError(where + ": no band's centre lies from " + Trimmed(lo) + " to " + Trimmed(hi) +
                    " Hz (the nearest: " + nearest + "; svhost keys --list-bands lists them all)");
  }
  spec.bandLo = first;
  spec.bandHi = last;
}

void ReadLevels(RangeSpec& spec, const std::string& value, const std::string& where) {
  // Only the flag is set; levelLo and levelHi keep their defaults until RunKeys chooses them from
  // the measurement.
  if (value == "auto") {
    spec.levelsAuto = true;
    return;
  }
  auto [lo, hi] = Pair(value, "-", where, true);
  // A single number gives lo == hi, the form a trigger's threshold takes.
  if (lo < 0 || hi > 1 || lo > hi) throw KeysError(where + ": levels lie from 0 to 1, low first");
  spec.levelLo = lo;
  spec.levelHi = hi;
}

void ReadType(RangeSpec& spec, const std::string& value, const std::string& where) {
  static const std::pair<const char*, int> kTypes[] = {{"average", 1}, {"peak", 2}, {"trigger", 3}};
  for (const auto& [name, type] : kTypes)
    if (value == name) {
      spec.type = type;
      return;
    }
  throw KeysError(where + ": type is average, peak or trigger");
}

void ReadFalloff(RangeSpec& spec, const std::string& value, const std::string& where) {
  static const std::pair<const char*, int> kModes[] = {{"instant", 1}, {"linear", 2}, {"exponential", 3}, {"none", 4}};
  const size_t colon = value.find(':');
  const std::string mode = value.substr(0, colon);
  for (const auto& [name, code] : kModes) {
    if (mode != name) continue;
    spec.falloff = code;
    const bool timed = code == 2 || code == 3;
    // The time is required exactly for the timed modes: "linear" alone and "instant:1" are both
    // refused.
    if (timed != (colon != std::string::npos))
      throw KeysError(where + ": linear and exponential take a time (linear:0.5); instant and none take none");
    if (timed) {
      // falloffTime keeps its default 0.5 for instant and none.
      spec.falloffTime = Number(value.substr(colon + 1), where);
      if (spec.falloffTime < 0 || spec.falloffTime > 10) throw KeysError(where + ": falloff time lies from 0 to 10 s");
    }
    return;
  }
  throw KeysError(where + ": falloff is instant, linear:T, exponential:T or none");
}

void ReadOut(RangeSpec& spec, const std::string& value, const std::string& where) {
  // Both spellings of the signed presets map to the same code.
  static const std::pair<const char*, int> kPresets[] = {
      {"0..100", 1}, {"0..1", 2}, {"-1..+1", 3}, {"-1..1", 3}, {"0..360", 4}, {"-180..+180", 5}, {"-180..180", 5}};
  for (const auto& [name, preset] : kPresets)
    if (value == name) {
      spec.preset = preset;
      return;
    }
  // A..B, or A-B as hz= and levels= write their pairs.
  auto [lo, hi] = Pair(value, value.find("..") != std::string::npos ? ".." : "-", where, false);
  if (std::fabs(lo) > 10000 || std::fabs(hi) > 10000)
    throw KeysError(where + ": custom outputs lie from -10000 to 10000");
  // Code 6 tells IntervalOf to map to customMin..customMax instead of a preset's pair.
  spec.preset = 6;
  spec.customMin = lo;
  spec.customMax = hi;
}

std::string FixedTwo(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// A number as short as it reads back exactly, in plain notation where that
// is the shorter (17000, not 1.7e+04).
std::string Trimmed(double v) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, v);
  return std::string(text, result.ptr);
}

} // namespace

// A linear scan; a key given twice is listed twice and found either way.
bool RangeSpec::Gives(const std::string& key) const {
  for (const auto& k : keys)
    if (k == key) return true;
  return false;
}

RangeSpec ParseRangeSpec(const std::string& text, const std::string& label_given) {
  const std::string label = label_given.empty() ? "--range '" + text + "'" : label_given;
  RangeSpec spec;
  spec.text = text;
  int band_keys = 0;
  struct Key {
    const char* name;
    void (*read)(RangeSpec&, const std::string&, const std::string&);
  };
  static const Key kKeys[] = {{"bands", ReadBands}, {"hz", ReadHz},           {"levels", ReadLevels},
                              {"type", ReadType},   {"falloff", ReadFalloff}, {"out", ReadOut}};
  // A key given twice runs its reader again, so the later value wins; only bands= and hz= together
  // or twice are refused, through band_keys.
  for (const std::string& part : Split(text, ',')) {
    const size_t eq = part.find('=');
    const std::string key = part.substr(0, eq);
    const std::string where = label + ": " + key;
    const Key* found = nullptr;
    for (const auto& k : kKeys)
      if (key == k.name) found = &k;
    // Without '=', key is the whole part, so a bare "bands" matches a name and is refused here by
    // the eq check.
    if (!found || eq == std::string::npos)
      throw KeysError(label + ": '" + part + "' is not one of bands=, hz=, levels=, type=, falloff=, out=");
    found->read(spec, part.substr(eq + 1), where);
    spec.keys.push_back(key);
    band_keys += found->read == ReadBands || found->read == ReadHz;
  }
  if (band_keys > 1) throw KeysError(label + ": give the bands once, by bands= or by hz=");
  // Checked before the collapse below, and only when the text names levels=, so a trigger left at
  // the default 0-1 gets no warning.
  if (spec.type == 3 && spec.levelHi != spec.levelLo && text.find("levels=") != std::string::npos)
    spec.warning = label + ": a trigger has one threshold, the lower level " + Trimmed(spec.levelLo) +
                   "; the upper level " + Trimmed(spec.levelHi) + " is not used";
  // With levels=auto both levels are still defaults here; ChooseLevels collapses them again after
  // measuring.
  if (spec.type == 3) spec.levelHi = spec.levelLo; // one threshold
  return spec;
}

double BandCentreHz(int band) {
  double f = 20.0;
  // Repeated multiplication rather than pow, as the header states the effect does.
  for (int i = 0; i < band; ++i) f *= 1.240937761;
  return f;
}

std::string BandTable() {
  std::string table = "band  centre (Hz)\n";
  for (int band = 0; band < kBandCount; ++band) {
    char line[48];
    // The widths line each number up under its heading.
    std::snprintf(line, sizeof line, "%4d  %11.2f\n", band, BandCentreHz(band));
    table += line;
  }
  return table;
}

Corners CornersFor(const RangeSpec& spec, int width, int height) {
  // The int casts truncate: on 1920 x 1080 the bands span x 192 to 1344 and the levels y 108 to
  // 972.
  const int x_min = int(0.1 * width), x_max = int(0.7 * width);
  const int y_min = int(0.1 * height), y_max = int(0.9 * height);
  // One thirty-second of the width per band: (1344 - 192) / 32 = 36 px, so band 0's middle is x
  // 210.
  const double bw = (x_max - x_min) * 0.03125;
  const double span = y_max - y_min;
  Corners c;
  c.xA = x_min + (spec.bandLo + 0.5) * bw;
  c.xB = x_min + (spec.bandHi + 0.5) * bw;
  // y grows downward, so level 1 lands at y_max - 864 = 108 on a 1080-pixel layer.
  c.yA = y_max - spec.levelHi * span; // the upper edge: the higher level
  c.yB = y_max - spec.levelLo * span;
  if (spec.type == 3) c.yB = c.yA; // a trigger's threshold is Corner A's height
  return c;
}

} // namespace svhost

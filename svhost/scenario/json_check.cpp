/*
 * Checks scenario JSON value by value: each reader tests one value's type and range and either
 * returns it or throws ScenarioError, whose message starts with the value's path
 * ("actions[3].file") and quotes a short excerpt of it. FindMember returns a Member holding both a
 * pointer to the value (null when the key is absent) and its path, so the optional and required
 * readers report the same path. Times are read against a frame rate into A_Time counts of 1/num
 * seconds.
 */
#include "json_check.h"

#include <cmath>
#include <limits>

namespace svhost {

using nlohmann::json;

namespace {

// Values in messages are cut to a short excerpt: a message names the value,
// it does not copy a whole document.
constexpr size_t kExcerptBytes = 60;

// The replace handler keeps invalid UTF-8 in a string from throwing while a message is built; if
// the first cut byte is a UTF-8 continuation byte, the cut moves back to that character's lead
// byte, dropping the whole character.
std::string Excerpt(const json& value) {
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  if (text.size() <= kExcerptBytes) return text;
  size_t cut = kExcerptBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut; // whole UTF-8 characters
  return text.substr(0, cut) + "...";
}

} // namespace

// A null value adds no "(value …)" part, and an empty path drops the "path: " prefix.
ScenarioError::ScenarioError(const std::string& path, const std::string& message, const json& value)
    : std::runtime_error((path.empty() ? "" : path + ": ") + message +
                         (value.is_null() ? "" : " (value " + Excerpt(value) + ")")) {}

std::string NumberText(double v) {
  // Whole numbers print without a decimal point (86400.0 gives "86400"); others, such as 1.5,
  // print as JSON does.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
  return json(v).dump();
}

std::string KeyPath(const std::string& parent, const std::string& key) {
  // KeyPath("", "do") is "do"; KeyPath("actions[3]", "file") is "actions[3].file".
  return parent.empty() ? key : parent + "." + key;
}

std::string IndexPath(const std::string& parent, size_t index) { return parent + "[" + std::to_string(index) + "]"; }

const json& RequireObject(const json& v, const std::string& path) {
  if (!v.is_object()) throw ScenarioError(path, "an object is expected", v);
  return v;
}

const json& RequireArray(const json& v, const std::string& path) {
  if (!v.is_array()) throw ScenarioError(path, "an array is expected", v);
  return v;
}

void CheckKeys(const json& obj, const std::string& path, std::initializer_list<const char*> allowed,
               std::initializer_list<const char*> required) {
  RequireObject(obj, path);
  // Unknown keys are checked before required ones, so a misspelt required key ("tmes") is reported
  // as unknown rather than missing.
  for (const auto& [key, value] : obj.items()) {
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) throw ScenarioError(KeyPath(path, key), "unknown key");
  }
  for (const char* r : required)
    if (!obj.contains(r)) throw ScenarioError(KeyPath(path, r), "missing key");
}

double ReadNumber(const json& v, const std::string& path, double lo, double hi) {
  if (!v.is_number()) throw ScenarioError(path, "a number is expected", v);
  const double d = v.get<double>();
  // NaN fails both comparisons, so without the isfinite test it would pass the range check.
  if (!std::isfinite(d) || d < lo || d > hi)
    throw ScenarioError(path, "must lie between " + NumberText(lo) + " and " + NumberText(hi), v);
  return d;
}

long long ReadInteger(const json& v, const std::string& path, long long lo, long long hi) {
  const double d = ReadNumber(v, path, double(lo), double(hi));
  // The range is checked first, so 2.5 against 1 to 10 is refused as not whole.
  if (d != std::floor(d)) throw ScenarioError(path, "a whole number is expected", v);
  return (long long)d;
}

bool ReadBool(const json& v, const std::string& path) {
  if (!v.is_boolean()) throw ScenarioError(path, "true or false is expected", v);
  return v.get<bool>();
}

std::string ReadString(const json& v, const std::string& path) {
  if (!v.is_string()) throw ScenarioError(path, "a text is expected", v);
  return v.get<std::string>();
}

namespace {

// A time value counts units of 1/num s in 32 bits; a time beyond that would
// silently become another time.
A_Time CheckedTime(int64_t value, const json& v, const std::string& path, const FrameRate& rate) {
  // The bound is symmetric, so the lowest A_long is refused as well.
  const int64_t limit = std::numeric_limits<A_long>::max();
  if (value > limit || value < -limit)
    throw ScenarioError(path,
                        "beyond the longest time at this frame rate: a time holds at most " + std::to_string(limit) +
                            " units of 1/" + std::to_string(rate.num) + " s (" +
                            NumberText(std::floor(double(limit) / rate.num)) + " s)",
                        v);
  return A_Time{A_long(value), A_u_long(rate.num)};
}

} // namespace

A_Time ReadTime(const json& v, const std::string& path, const FrameRate& rate, bool to_frame) {
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    size_t used = 0;
    long long frame = 0;
    try {
      // std::stoll throws on text without digits or out of range; both count as unparsed. A sign
      // is taken, so "-3f" is frame -3.
      frame = std::stoll(s, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // used + 1 == size leaves room only for the final "f": "12.5f" stops after "12" and is
    // refused.
    if (used == 0 || used + 1 != s.size() || s.back() != 'f' || std::llabs(frame) > 10000000)
      throw ScenarioError(path, "a time is seconds or frames such as \"12f\"", v);
    // A frame lasts den units of 1/num s: "12f" at 30000/1001 is 12 × 1001 = 12012 units.
    return CheckedTime(frame * int64_t(rate.den), v, path, rate);
  }
  const double seconds = ReadNumber(v, path, -86400.0, 86400.0);
  // With to_frame the seconds are first rounded to a whole frame, so the value is a multiple of
  // den; otherwise they are rounded only to a unit of 1/num s.
  const int64_t value = to_frame ? RoundHalfAway(seconds * rate.PerSecond()) * int64_t(rate.den)
                                 : RoundHalfAway(seconds * double(rate.num));
  return CheckedTime(value, v, path, rate);
}

PF_Pixel ReadColor(const json& v, const std::string& path) {
  // The order follows PF_Pixel's fields: alpha first.
  if (!v.is_array() || v.size() != 4) throw ScenarioError(path, "a colour is [alpha, red, green, blue]", v);
  A_u_char c[4];
  for (size_t i = 0; i < 4; ++i) c[i] = A_u_char(ReadInteger(v[i], IndexPath(path, i), 0, 255));
  return PF_Pixel{c[0], c[1], c[2], c[3]};
}

Member FindMember(const json& obj, const std::string& path, const char* key) {
  const json* value = nullptr;
  // A non-object is treated as lacking the key rather than refused.
  if (obj.is_object()) {
    const auto it = obj.find(key);
    if (it != obj.end()) value = &*it;
  }
  return Member{value, KeyPath(path, key)};
}

Member RequireMember(const json& obj, const std::string& path, const char* key) {
  Member m = FindMember(obj, path, key);
  if (!m) throw ScenarioError(m.path, "missing key");
  return m;
}

bool ReadOptional(const json& obj, const std::string& path, const char* key, bool* out) {
  const Member m = FindMember(obj, path, key);
  // Returns whether the key was present; an absent key leaves *out as it was, so the caller's
  // default stands.
  if (m) *out = ReadBool(*m, m.path);
  return bool(m);
}

bool ReadOptional(const json& obj, const std::string& path, const char* key, std::string* out) {
  const Member m = FindMember(obj, path, key);
  if (m) *out = ReadString(*m, m.path);
  return bool(m);
}

bool ReadOptional(const json& obj, const std::string& path, const char* key, PF_Pixel* out) {
  const Member m = FindMember(obj, path, key);
  if (m) *out = ReadColor(*m, m.path);
  return bool(m);
}

bool ReadOptional(const json& obj, const std::string& path, const char* key, const FrameRate& rate, bool to_frame,
                  A_Time* out) {
  const Member m = FindMember(obj, path, key);
  if (m) *out = ReadTime(*m, m.path, rate, to_frame);
  return bool(m);
}

// A missing key or a non-text value throws, with the key's path.
void ReadRequired(const json& obj, const std::string& path, const char* key, std::string* out) {
  const Member m = RequireMember(obj, path, key);
  *out = ReadString(*m, m.path);
}

} // namespace svhost

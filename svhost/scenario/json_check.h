// Strict reading of scenario JSON: every key is known, every value has the
// expected kind and range, and each problem names its key path.
#pragma once

#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "pf_effect.h"
#include "project/time.h"
#include "scenario.h"

namespace svhost {

// A number as a user writes it: whole values without a fraction.
std::string NumberText(double v);

std::string KeyPath(const std::string& parent, const std::string& key);
std::string IndexPath(const std::string& parent, size_t index);

// Refuses any key outside `allowed` and any missing key of `required`.
void CheckKeys(const nlohmann::json& obj, const std::string& path, std::initializer_list<const char*> allowed,
               std::initializer_list<const char*> required = {});
const nlohmann::json& RequireObject(const nlohmann::json& v, const std::string& path);
const nlohmann::json& RequireArray(const nlohmann::json& v, const std::string& path);

double ReadNumber(const nlohmann::json& v, const std::string& path, double lo, double hi);
long long ReadInteger(const nlohmann::json& v, const std::string& path, long long lo, long long hi);
bool ReadBool(const nlohmann::json& v, const std::string& path);
std::string ReadString(const nlohmann::json& v, const std::string& path);

// A time: seconds (a number, snapped to the nearest unit of the rate's scale,
// or to the nearest frame when `to_frame`) or frames ("12f").
A_Time ReadTime(const nlohmann::json& v, const std::string& path, const FrameRate& rate, bool to_frame);

// A colour [alpha, red, green, blue], each 0 to 255.
PF_Pixel ReadColor(const nlohmann::json& v, const std::string& path);

// Keys of an object, each spelled once: `path` is the object's own path and
// problems name path.key. A missing key is never looked up (operator[] on a
// const object would be undefined there).

// One key of an object: its value, null when the object has none, and its path.
struct Member {
  const nlohmann::json* value;
  std::string path;
  explicit operator bool() const { return value != nullptr; }
  const nlohmann::json& operator*() const { return *value; }
  const nlohmann::json* operator->() const { return value; }
};

Member FindMember(const nlohmann::json& obj, const std::string& path, const char* key);
// The same, its absence being a "missing key".
Member RequireMember(const nlohmann::json& obj, const std::string& path, const char* key);

// An optional key read into *out, left alone when the key is absent. Returns
// whether the key was there. Whole numbers lie from lo to hi.
template <typename Int>
bool ReadOptional(const nlohmann::json& obj, const std::string& path, const char* key, long long lo, long long hi,
                  Int* out) {
  const Member m = FindMember(obj, path, key);
  if (m) *out = Int(ReadInteger(*m, m.path, lo, hi));
  return bool(m);
}
bool ReadOptional(const nlohmann::json& obj, const std::string& path, const char* key, bool* out);
bool ReadOptional(const nlohmann::json& obj, const std::string& path, const char* key, std::string* out);
bool ReadOptional(const nlohmann::json& obj, const std::string& path, const char* key, PF_Pixel* out);
bool ReadOptional(const nlohmann::json& obj, const std::string& path, const char* key, const FrameRate& rate,
                  bool to_frame, A_Time* out);

// A required key read into *out.
template <typename Int>
void ReadRequired(const nlohmann::json& obj, const std::string& path, const char* key, long long lo, long long hi,
                  Int* out) {
  const Member m = RequireMember(obj, path, key);
  *out = Int(ReadInteger(*m, m.path, lo, hi));
}
void ReadRequired(const nlohmann::json& obj, const std::string& path, const char* key, std::string* out);

} // namespace svhost

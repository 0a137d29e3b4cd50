/*
 * Maps parameter indices to English keys and back. Two effects have fixed tables, built once into
 * function-local statics. Any other effect takes its keys from its declared labels, keeping only
 * value-holding parameters whose label is unique among indices 1 and up and usable as a name. The
 * lookups scan those lists linearly and answer 0 or "" when nothing matches.
 */
#include "param_names.h"

#include <algorithm>
#include <map>

namespace svhost {

namespace {

// Wavecrest: the audio source, the spectrum adjustment, three range groups
// of twelve indices each (group start, ten parameters, group end) and the
// keyframe rate.
std::vector<ParamName> WavecrestNames() {
  std::vector<ParamName> names = {{1, "audioLayer"}, {2, "channel"}, {4, "scale"}, {5, "q"},
                                  {6, "subBase"},    {7, "base"},    {8, "mid"},   {9, "treble"}};
  // The fields repeat every twelve indices, so range 1 uses 12 to 21, range 2 uses 24 to 33 and
  // range 3 uses 36 to 45; "range2Min" is 19 + 12 = 31.
  static const ParamName kRangeFields[] = {{12, "Active"},  {13, "Type"},        {14, "CornerA"}, {15, "CornerB"},
                                           {16, "Falloff"}, {17, "FalloffTime"}, {18, "Preset"},  {19, "Min"},
                                           {20, "Max"},     {21, "Output"}};
  constexpr int kRangeStride = 12;
  for (int range = 0; range < 3; ++range)
    for (const ParamName& field : kRangeFields)
      names.push_back({field.index + range * kRangeStride, "range" + std::to_string(range + 1) + field.key});
  names.push_back({47, "useCompFps"});
  names.push_back({48, "keyframesPerSecond"});
  return names;
}

// Ripplefold: the settings, the per-copy steps and the two delays.
std::vector<ParamName> RipplefoldNames() {
  return {{2, "copies"},         {3, "layerDelay"},     {4, "copyVisibility"}, {8, "xOffset"},
          {9, "yOffset"},        {10, "zOffset"},       {11, "xRotate"},       {12, "yRotate"},
          {13, "zRotate"},       {14, "scale"},         {15, "opacity"},       {16, "xOffsetRandom"},
          {17, "yOffsetRandom"}, {18, "zOffsetRandom"}, {21, "repeatDelay"},   {22, "transformDelay"}};
}

} // namespace

// The match name must equal a table's whole name; an unknown one gets a shared empty list, so the
// returned reference stays valid.
const std::vector<ParamName>& ParamNamesOf(const std::string& match_name) {
  static const std::vector<ParamName> wavecrest = WavecrestNames();
  static const std::vector<ParamName> ripplefold = RipplefoldNames();
  static const std::vector<ParamName> none;
  if (match_name == "sv Wavecrest") return wavecrest;
  if (match_name == "sv Ripplefold") return ripplefold;
  return none;
}

// 0 can mean "not found" because index 0, the input layer, never has a name.
int ParamIndexNamed(const std::string& match_name, const std::string& key) {
  for (const ParamName& n : ParamNamesOf(match_name))
    if (n.key == key) return n.index;
  return 0;
}

std::string ParamNameAt(const std::string& match_name, int index) {
  for (const ParamName& n : ParamNamesOf(match_name))
    if (n.index == index) return n.key;
  return "";
}

namespace {

bool HoldsValue(PF_ParamType type) {
  return type != PF_Param_GROUP_START && type != PF_Param_GROUP_END && type != PF_Param_NO_DATA;
}

// A label that can stand as a name as it is: printable ASCII, and not a
// whole number (which would read as an index).
bool UsableAsName(const std::string& label) {
  // "12" is refused, while "Amount" and "x2" pass; any byte outside space through tilde, such as
  // one of a non-ASCII label, refuses the label.
  if (label.empty() || std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  return std::all_of(label.begin(), label.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

} // namespace

std::vector<ParamName> ParamNamesOf(const std::string& match_name, const std::vector<ParamState>& params) {
  // A fixed table replaces the labels entirely and is returned as a copy.
  if (!ParamNamesOf(match_name).empty()) return ParamNamesOf(match_name);
  std::map<std::string, int> uses;
  // Counted first, so a label shared by two parameters names neither of them; value-less rows
  // count too.
  for (size_t i = 1; i < params.size(); ++i) ++uses[params[i].nameBytes];
  std::vector<ParamName> names;
  for (size_t i = 1; i < params.size(); ++i) {
    const ParamState& p = params[i];
    if (HoldsValue(p.def.param_type) && uses[p.nameBytes] == 1 && UsableAsName(p.nameBytes))
      names.push_back({int(i), p.nameBytes});
  }
  return names;
}

// The name list is rebuilt on every call.
int ParamIndexNamed(const std::string& match_name, const std::vector<ParamState>& params, const std::string& key) {
  for (const ParamName& n : ParamNamesOf(match_name, params))
    if (n.key == key) return n.index;
  return 0;
}

std::string ParamNameAt(const std::string& match_name, const std::vector<ParamState>& params, int index) {
  for (const ParamName& n : ParamNamesOf(match_name, params))
    if (n.index == index) return n.key;
  return "";
}

} // namespace svhost

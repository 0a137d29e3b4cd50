// Parameters by name, for scenario files and project.json. Our two effects
// declare their labels in the host's code page (GBK, mostly Chinese): theirs
// are English names of our own, so a scenario may write `"copies": 12` where
// it would otherwise write `"2": 12`. Any other effect's parameters are named
// by its own labels, where a label is printable ASCII, not a number, and no
// other parameter has it ("Amount"); the others go by number. Only
// parameters that hold a value have a name; group starts and ends and
// command rows have none. The labels the plug-ins declare are not touched.
#pragma once

#include <string>
#include <vector>

#include "model.h"

namespace svhost {

struct ParamName {
  int index;
  std::string key; // lowerCamel English, unique within the effect
};

// The named parameters of the effect with this match name, in index order;
// empty for any other effect.
const std::vector<ParamName>& ParamNamesOf(const std::string& match_name);

// The index of the parameter named `key`, or 0 when the effect has none.
int ParamIndexNamed(const std::string& match_name, const std::string& key);

// The name of parameter `index`, or "" when it has none.
std::string ParamNameAt(const std::string& match_name, int index);

// The named parameters of any effect, from its match name and its
// parameters as declared (index 0, the input layer, first), in index order:
// our two effects' English names, else its own labels as above.
std::vector<ParamName> ParamNamesOf(const std::string& match_name, const std::vector<ParamState>& params);
int ParamIndexNamed(const std::string& match_name, const std::vector<ParamState>& params, const std::string& key);
std::string ParamNameAt(const std::string& match_name, const std::vector<ParamState>& params, int index);

} // namespace svhost

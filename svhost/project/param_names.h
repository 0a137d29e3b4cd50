// English names of the two effects' parameters, for scenario files and
// project.json: the effects declare their labels in the host's code page
// (GBK, mostly Chinese), so a scenario may write `"copies": 12` where it
// would otherwise write `"2": 12`. Only parameters that hold a value have a
// name; group starts and ends and the command rows have none. The labels the
// plug-ins declare are not touched.
#pragma once

#include <string>
#include <vector>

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

} // namespace svhost

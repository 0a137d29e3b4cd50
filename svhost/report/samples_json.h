// The evaluated layers that "sample" recorded, and expression errors, as
// project.json writes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

// [{"layer": name, "id": 3, "time": 1.5, "values": {"position": [x, y, z], "opacity": 100, ...},
//   "worldPosition": [x, y, z], "worldMatrix": [16 numbers], "opacity": 100}, ...]
nlohmann::json SamplesToJson(const SampleSpool& samples);

// One element of that list.
nlohmann::json SampleToJson(const LayerSample& sample);

// Adds "expressionError" (decoded from the host's code page) when there is one.
void AddExpressionError(nlohmann::json& stream, const std::optional<std::string>& error);

} // namespace svhost

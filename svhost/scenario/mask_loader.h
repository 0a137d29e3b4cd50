// Masks of a scenario layer:
//   "masks": [{"closed": true, "vertices": [[x, y], ...],
//              "inTangents": [[dx, dy], ...], "outTangents": [[dx, dy], ...]}]
// Vertices are in layer pixels; tangents are offsets from their vertex, one
// per vertex, and default to none ([0, 0]). "closed" defaults to true.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

// Reads the masks array; mask ids are 1, 2, 3 ... in order. Throws ScenarioError.
std::vector<Mask> LoadMasks(const nlohmann::json& spec, const std::string& path);

} // namespace svhost

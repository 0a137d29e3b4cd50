// A layer's transform streams as a scenario sets them:
//   "transform": {"position": [100, 200, 0],
//                 "rotationZ": {"keyframes": [[0, 0], [2, 90]]}}
// Stream names as in project.json; a value is a number for the angles and
// opacity and [x, y] or [x, y, z] for the others; keyframes are [time, value]
// pairs in layer time, linear between them.
#pragma once

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

// Reads the object at `path` into the layer's streams. Throws ScenarioError.
void LoadTransform(const nlohmann::json& spec, const std::string& path, Layer& layer);

} // namespace svhost

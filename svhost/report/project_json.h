// project.json: the project as it stands after the actions, for users and
// tests to read. Numbers read back to the same double.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

class Host;

nlohmann::json ProjectToJson(const Host& host);

// Keyframes as project.json lists them: time {value, scale}, seconds, value.
nlohmann::json KeyframesToJson(const std::vector<Keyframe>& keys, const PF_ParamDef* def);

// Writes the JSON to `path` through a temporary file, so that a reader never
// sees a half-written file. `error`, when not empty, is recorded too.
void WriteProjectJson(const Host& host, const std::string& path, const std::string& error);

// Writes text to `path` atomically (temporary file, then rename).
void WriteFileAtomically(const std::string& path, const std::string& text);

} // namespace svhost

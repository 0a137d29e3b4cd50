// project.json: the project as it stands after the actions, for users and
// tests to read. Numbers read back to the same double.
//
// Besides "comps", "info" and "messages" it carries what the idle hooks
// answered:
//   "idle": {"calls": 4, "maxSleep": 1000,
//            "hooks": [{"pluginId": 100, "client": "3Dediv", "calls": 4,
//                       "maxSleep": 1000, "result": 0}]}
// "calls" counts hook calls, all hooks together; "maxSleep" is how long the
// host may sleep after the last round, the smallest max sleep any hook left
// (null before the first call); each hook lists its own calls, the max sleep
// its last call left (the host passes kDefaultIdleSleepMs in) and that call's
// result.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

class Host;

nlohmann::json ProjectToJson(const Host& host);

// The name a layer is shown under, for people: its own name (kept in the
// host's code page) decoded to UTF-8, else its source item's id.
std::string ShownNameUtf8(const Layer& layer);

// Keyframes as project.json lists them: time {value, scale}, seconds, value.
nlohmann::json KeyframesToJson(const std::vector<Keyframe>& keys, const PF_ParamDef* def);

// Writes the JSON to `path` as an OutputFile, so that a reader never sees a
// half-written file. `error`, when not empty, is recorded too, and
// `actions_done`, when given, as "actionsDone" (how far an interrupted run
// came).
void WriteProjectJson(const Host& host, const std::string& path, const std::string& error,
                      std::optional<size_t> actions_done = std::nullopt);

} // namespace svhost

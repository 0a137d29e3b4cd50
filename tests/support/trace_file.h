// Reading back svhost's call trace: the calls a plug-in made into the host,
// without the lines of the commands svhost sent (see trace_lines.h).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "trace_lines.h"

namespace svtest {

inline std::vector<nlohmann::json> ReadTrace(const std::string& path) { return ReadTraceLines(path); }

} // namespace svtest

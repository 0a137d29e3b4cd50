// Items of a scenario: audio footage (checked at load), solids, and test
// patterns ({"pattern": {"width": w, "height": h}}, a test card that changes
// with time).
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "project/model.h"

namespace svhost {

// Reads one item; relative files are found from `dir`. Throws ScenarioError.
std::unique_ptr<Item> LoadItem(const nlohmann::json& spec, const std::string& path, const std::string& dir);

} // namespace svhost

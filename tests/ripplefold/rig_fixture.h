// Scenarios with Ripplefold on a layer, run through svhost in-process, and
// what tests read back of the rig: layers by name, their streams and parents.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scenario_run.h"
#include "ui/control_events.h"

namespace rftest {

using nlohmann::json;

// In a 300 x 15 control at the panel's default frame: cx 150, Repeat hit for
// h 126 to 174, Clean for h 178 to 226; rows are hit for v 2 to 13.
constexpr int kRepeatX = 150;
constexpr int kCleanX = 200;
constexpr int kRowY = 7;

inline json RipplefoldEffect(const json& params = json::object()) {
  return {{"plugin", SV_RIPPLEFOLD_SO}, {"params", params}};
}

// A 1920 x 1080 composition at 30 fps holding `layers` on a 200 x 100 solid.
// (Vectors, so that a single layer or action is not taken for the list.)
inline json CompScenario(const std::vector<json>& layers_in, const std::vector<json>& actions_in) {
  const json layers = layers_in, actions = actions_in;
  return {{"items", {{{"id", "plate"}, {"solid", {{"width", 200}, {"height", 100}, {"color", {255, 30, 30, 30}}}}}}},
          {"comps",
           {{{"id", "main"}, {"width", 1920}, {"height", 1080}, {"fps", 30}, {"duration", 10}, {"layers", layers}}}},
          {"actions", actions}};
}

inline json Click(const std::string& layer, int x, int effect = 0) {
  return {{"do", "click"}, {"layer", layer}, {"effect", effect}, {"x", x}, {"y", kRowY}};
}

// The layer names of the composition, top to bottom.
inline std::vector<std::string> LayerNames(const svhost::Host& host) {
  std::vector<std::string> names;
  for (const auto& l : const_cast<svhost::Host&>(host).project().comps.at(0)->layers) names.push_back(l->DisplayName());
  return names;
}

inline svhost::Layer& Named(svhost::Host& host, const std::string& name) {
  svhost::Layer* layer = host.project().FindLayer(name);
  if (!layer) throw std::runtime_error("no layer " + name);
  return *layer;
}

inline std::string Expression(const svhost::Layer& layer, const std::string& stream) {
  const auto& s = layer.transform.at(stream);
  return s.expression ? *s.expression : std::string("(none)");
}

} // namespace rftest

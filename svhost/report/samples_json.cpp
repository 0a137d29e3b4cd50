#include "samples_json.h"

#include "plugin_info.h"

namespace svhost {

using nlohmann::json;

json SamplesToJson(const std::vector<LayerSample>& samples) {
  json out = json::array();
  for (const auto& s : samples) {
    json values = json::object();
    for (const auto& [name, v] : s.values) values[name] = v.size() == 1 ? json(v[0]) : json(v);
    out.push_back({{"layer", GbkToUtf8(s.layer)},
                   {"id", s.id},
                   {"time", s.time},
                   {"values", values},
                   {"worldPosition", s.worldPosition},
                   {"worldMatrix", s.worldMatrix},
                   {"opacity", s.opacity}});
  }
  return out;
}

void AddExpressionError(json& stream, const std::optional<std::string>& error) {
  if (error) stream["expressionError"] = GbkToUtf8(*error);
}

} // namespace svhost

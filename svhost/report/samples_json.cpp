/*
 * Turns the recorded layer samples into the list project.json writes, and adds a stream's
 * expression error, decoded to UTF-8, when there is one.
 */
#include "samples_json.h"

#include "plugin_info.h"

namespace svhost {

using nlohmann::json;

json SampleToJson(const LayerSample& s) {
  json values = json::object();
  // A one-number value is written as that number (opacity {100} gives 100); any other size is
  // written as an array.
  for (const auto& [name, v] : s.values) values[name] = v.size() == 1 ? json(v[0]) : json(v);
  return {{"layer", GbkToUtf8(s.layer)},
          {"id", s.id},
          {"time", s.time},
          {"values", values},
          {"worldPosition", s.worldPosition},
          {"worldMatrix", s.worldMatrix},
          {"opacity", s.opacity}};
}

json SamplesToJson(const SampleSpool& samples) {
  json out = json::array();
  samples.ForEach([&](const LayerSample& s) { out.push_back(SampleToJson(s)); });
  return out;
}

void AddExpressionError(json& stream, const std::optional<std::string>& error) {
  // Without an error the key is left out rather than set to null.
  if (error) stream["expressionError"] = GbkToUtf8(*error);
}

} // namespace svhost

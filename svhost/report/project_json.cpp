#include "project_json.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "host/host.h"
#include "output/output_file.h"
#include "plugin/plugin.h"
#include "project/param_names.h"
#include "project/param_value.h"
#include "report/plugin_info.h"
#include "samples_json.h"

namespace svhost {

using nlohmann::json;

namespace {

json TimeJson(const A_Time& t) { return {{"value", t.value}, {"scale", t.scale}, {"seconds", TimeToSeconds(t)}}; }

} // namespace

json KeyframesToJson(const std::vector<Keyframe>& keys, const PF_ParamDef* def) {
  json out = json::array();
  for (const auto& k : keys) {
    json value = def ? KeyframeValueToJson(*def, k.value) : (k.value.size() == 1 ? json(k.value[0]) : json(k.value));
    out.push_back({{"time", {{"value", k.time.value}, {"scale", k.time.scale}}},
                   {"seconds", TimeToSeconds(k.time)},
                   {"value", value}});
  }
  return out;
}

namespace {

json StreamJson(const Stream& s) {
  json out = {{"value", s.value.size() == 1 ? json(s.value[0]) : json(s.value)},
              {"keyframes", KeyframesToJson(s.keyframes, nullptr)},
              {"expression", s.expression ? json(GbkToUtf8(*s.expression)) : json(nullptr)}};
  AddExpressionError(out, s.expressionError);
  return out;
}

json EffectJson(const EffectInstance& fx) {
  const bool own_names = ParamNamesOf(fx.plugin->MatchName()).empty();
  json params = json::array();
  for (size_t i = 1; i < fx.params.size(); ++i) {
    const ParamState& p = fx.params[i];
    const char* type = ParamTypeName(p.def.param_type);
    params.push_back({{"index", i},
                      {"type", type ? type : "UNKNOWN"},
                      {"value", ParamValueToJson(p.def, p.layerId)},
                      {"uiFlags", p.uiFlags},
                      {"keyframes", KeyframesToJson(p.keyframes, &p.def)}});
    const std::string name = ParamNameAt(fx.plugin->MatchName(), fx.params, int(i));
    if (!name.empty()) params.back()["name"] = name;
    // An effect named by its own labels: a parameter left to its number
    // shows the label it has.
    if (name.empty() && own_names && !p.nameBytes.empty()) params.back()["label"] = GbkToUtf8(p.nameBytes);
    if (p.expression) params.back()["expression"] = GbkToUtf8(*p.expression);
    AddExpressionError(params.back(), p.expressionError);
  }
  return {{"matchName", fx.plugin->MatchName()}, {"params", params}};
}

bool IsSelected(const Layer& layer) {
  for (const Layer* l : layer.comp->selection)
    if (l == &layer) return true;
  return false;
}

const char* ItemKindName(Item::Kind kind) {
  switch (kind) {
    case Item::Kind::Audio: return "audio";
    case Item::Kind::Solid: return "solid";
    case Item::Kind::Null: return "null";
    case Item::Kind::Pattern: return "pattern";
    case Item::Kind::Image: return "image";
  }
  return "unknown";
}

// The project's items; a layer names its source by the item's id.
json ItemsJson(const Project& project) {
  json items = json::array();
  for (const auto& item : project.items)
    items.push_back({{"id", item->id}, {"kind", ItemKindName(item->kind)}, {"name", item->id}});
  return items;
}

json CursorsJson(const UiState& ui) { return {{"count", ui.cursorsSet.size()}, {"set", ui.cursorsSet}}; }

json LayerJson(const Layer& layer, size_t index) {
  json transform = json::object();
  for (const auto& name : TransformStreamNames()) {
    auto it = layer.transform.find(name);
    if (it != layer.transform.end()) transform[name] = StreamJson(it->second);
  }
  json effects = json::array();
  for (const auto& fx : layer.effects) effects.push_back(EffectJson(*fx));
  return {{"index", index},
          {"id", layer.id},
          {"name", ShownNameUtf8(layer)},
          {"source", layer.source ? json(layer.source->id) : json(nullptr)},
          {"flags",
           {{"video", layer.flags.video},
            {"audio", layer.flags.audio},
            {"threeD", layer.flags.threeD},
            {"shy", layer.flags.shy},
            {"null", layer.flags.null}}},
          {"parent", layer.parent ? json(layer.parent->id) : json(nullptr)},
          {"selected", IsSelected(layer)},
          {"offset", TimeJson(layer.offset)},
          {"transform", transform},
          {"effects", effects}};
}

// The idle hooks' answers (shape described in project_json.h).
json IdleJson(const IdleLog& log) {
  json hooks = json::array();
  for (const auto& h : log.hooks)
    hooks.push_back({{"pluginId", h.pluginId},
                     {"client", h.client},
                     {"calls", h.calls},
                     {"maxSleep", h.maxSleep},
                     {"result", h.result}});
  return {{"calls", log.calls}, {"maxSleep", log.maxSleep ? json(*log.maxSleep) : json(nullptr)}, {"hooks", hooks}};
}

} // namespace

std::string ShownNameUtf8(const Layer& layer) {
  return layer.name.empty() ? layer.DisplayName() : GbkToUtf8(layer.name);
}

namespace {

// The document without its samples' elements: "samples" (when there are
// any) is an empty list for the writer to fill.
json ProjectDocument(const Host& host, bool with_samples) {
  Host& h = const_cast<Host&>(host);
  json comps = json::array();
  for (const auto& comp : h.project().comps) {
    json layers = json::array();
    for (size_t i = 0; i < comp->layers.size(); ++i) layers.push_back(LayerJson(*comp->layers[i], i));
    comps.push_back(
        {{"id", comp->id},
         {"width", comp->width},
         {"height", comp->height},
         {"fps", {comp->rate.num, comp->rate.den}},
         {"duration", TimeJson(comp->duration)},
         {"workArea", {{"start", TimeJson(comp->workAreaStart)}, {"duration", TimeJson(comp->workAreaDuration)}}},
         {"layers", layers}});
  }
  const InfoPanel& info = h.project().info;
  json doc = {{"items", ItemsJson(h.project())},
              {"comps", comps},
              {"info", {{"last", info.last}, {"count", info.count}}},
              {"cursors", CursorsJson(h.ui())},
              {"idle", IdleJson(h.idleLog())},
              {"messages", h.messages().List()}};
  if (!h.project().samples.empty()) doc["samples"] = with_samples ? SamplesToJson(h.project().samples) : json::array();
  return doc;
}

std::string Dump(const json& j) { return j.dump(2, ' ', false, json::error_handler_t::replace); }

// Writes the samples' list one element at a time, in the layout the whole
// document's dump gives it (each element indented to the list's depth), so
// that the samples never stand in memory as one document.
void WriteSamples(OutputFile& out, const SampleSpool& samples) {
  out.Write("[");
  bool first = true;
  samples.ForEach([&](const LayerSample& sample) {
    std::string element = Dump(SampleToJson(sample));
    std::string indented = first ? "\n    " : ",\n    ";
    first = false;
    indented.reserve(element.size() * 2);
    for (char c : element) {
      indented += c;
      if (c == '\n') indented += "    ";
    }
    out.Write(indented);
  });
  out.Write("\n  ]");
}

} // namespace

json ProjectToJson(const Host& host) { return ProjectDocument(host, true); }

void WriteProjectJson(const Host& host, const std::string& path, const std::string& error,
                      std::optional<size_t> actions_done) {
  json doc = ProjectDocument(host, false);
  if (!error.empty()) doc["error"] = error;
  if (actions_done) doc["actionsDone"] = *actions_done;
  const std::string text = Dump(doc) + "\n";
  const SampleSpool& samples = const_cast<Host&>(host).project().samples;
  // The one empty "samples" list at the top level is where the elements go.
  const std::string placeholder = "\n  \"samples\": []";
  const size_t at = samples.empty() ? std::string::npos : text.find(placeholder);
  OutputFile out(path);
  if (at == std::string::npos) {
    out.Write(text);
  } else {
    const size_t list = at + placeholder.size() - 2;
    out.Write(text.data(), list);
    WriteSamples(out, samples);
    out.Write(text.data() + list + 2, text.size() - list - 2);
  }
  out.Commit();
}

} // namespace svhost

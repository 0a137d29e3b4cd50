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

// What stands for a composition's list of layers in the document that
// WriteProjectJson dumps, until the layers are written there one at a time.
// A control character is dumped escaped, and a quote inside any string is
// dumped after a backslash, so the dumped text of this key and value cannot
// come from anything else the document holds.
const char kLayersStandIn[] = "\x01";
const char kLayersStandInText[] = "\"layers\": \"\\u0001\"";

// The document. Without `with_samples` its samples' list (when there are
// any samples) is empty; without `with_layers` each composition's list of
// layers is kLayersStandIn: the writer fills them in.
json ProjectDocument(const Host& host, bool with_samples, bool with_layers) {
  Host& h = const_cast<Host&>(host);
  json comps = json::array();
  for (const auto& comp : h.project().comps) {
    json layers = json::array();
    if (with_layers)
      for (size_t i = 0; i < comp->layers.size(); ++i) layers.push_back(LayerJson(*comp->layers[i], i));
    comps.push_back(
        {{"id", comp->id},
         {"width", comp->width},
         {"height", comp->height},
         {"fps", {comp->rate.num, comp->rate.den}},
         {"duration", TimeJson(comp->duration)},
         {"workArea", {{"start", TimeJson(comp->workAreaStart)}, {"duration", TimeJson(comp->workAreaDuration)}}},
         {"layers", with_layers ? layers : json(kLayersStandIn)}});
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

// Writes a list one element at a time, in the layout the whole document's
// dump gives it (each element indented by `indent` spaces, the closing
// bracket by two fewer), so that the list never stands in memory as one
// document. `for_each` hands each element to its argument.
template <typename ForEach>
void WriteList(OutputFile& out, size_t indent, ForEach for_each) {
  const std::string margin(indent, ' ');
  bool first = true;
  for_each([&](const json& element) {
    const std::string text = Dump(element);
    std::string indented = (first ? "[\n" : ",\n") + margin;
    first = false;
    indented.reserve(indented.size() + text.size() * 2);
    for (char c : text) {
      indented += c;
      if (c == '\n') indented += margin;
    }
    out.Write(indented);
  });
  out.Write(first ? "[]" : "\n" + std::string(indent - 2, ' ') + "]");
}

} // namespace

json ProjectToJson(const Host& host) { return ProjectDocument(host, true, true); }

void WriteProjectJson(const Host& host, const std::string& path, const std::string& error,
                      std::optional<size_t> actions_done) {
  json doc = ProjectDocument(host, false, false);
  if (!error.empty()) doc["error"] = error;
  if (actions_done) doc["actionsDone"] = *actions_done;
  const std::string text = Dump(doc) + "\n";
  Project& project = const_cast<Host&>(host).project();
  OutputFile out(path);
  // "comps" comes first in the dump (keys are sorted), each composition's
  // stand-in after its own id, so they are found in order; the one empty
  // "samples" list at the top level comes after them.
  size_t done = 0;
  for (const auto& comp : project.comps) {
    const size_t at = text.find(kLayersStandInText, done);
    if (at == std::string::npos) throw std::logic_error("project.json: a composition's layers have no place");
    const size_t list = at + sizeof kLayersStandInText - 1 - 8; // the stand-in's value, quotes included
    out.Write(text.data() + done, list - done);
    WriteList(out, 8, [&](const auto& put) {
      for (size_t i = 0; i < comp->layers.size(); ++i) put(LayerJson(*comp->layers[i], i));
    });
    done = list + 8;
  }
  const std::string samples_place = "\n  \"samples\": []";
  const size_t at = project.samples.empty() ? std::string::npos : text.find(samples_place, done);
  if (at != std::string::npos) {
    const size_t list = at + samples_place.size() - 2;
    out.Write(text.data() + done, list - done);
    WriteList(out, 4, [&](const auto& put) {
      project.samples.ForEach([&](const LayerSample& sample) { put(SampleToJson(sample)); });
    });
    done = list + 2;
  }
  out.Write(text.data() + done, text.size() - done);
  out.Commit();
}

} // namespace svhost

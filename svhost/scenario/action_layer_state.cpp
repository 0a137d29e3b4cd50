// What a user does to layers in the composition panel:
//   {"do": "select", "layers": ["A", "B"]}  the composition's selection
//                                           (the layers' composition; [] clears every selection)
//   {"do": "activate", "layer": "A"}        the layer the user works on (AEGP_GetActiveLayer)
//   {"do": "setFlag", "layer": "A", "flag": "video", "value": false}
//                                           a switch: video, audio, threeD or shy
#include "actions.h"
#include "host/host.h"
#include "json_check.h"
#include "stream_loader.h"

namespace svhost {

namespace {

Layer* NamedLayer(const ActionSource& src, const nlohmann::json& v, const std::string& path) {
  Layer* layer = src.host.project().FindLayer(LayerNameFromScenario(v, path));
  if (!layer) throw ScenarioError(path, "no layer has this name", v);
  return layer;
}

using FlagField = bool LayerFlags::*;

FlagField FlagNamed(const std::string& name) {
  if (name == "video") return &LayerFlags::video;
  if (name == "audio") return &LayerFlags::audio;
  if (name == "threeD") return &LayerFlags::threeD;
  if (name == "shy") return &LayerFlags::shy;
  return nullptr;
}

} // namespace

ActionRun ParseSelectAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "layers"}, {"layers"});
  const Member listed = RequireMember(src.spec, src.path, "layers");
  const std::string& path = listed.path;
  const nlohmann::json& names = RequireArray(*listed, path);
  std::vector<Layer*> layers;
  for (size_t i = 0; i < names.size(); ++i) {
    layers.push_back(NamedLayer(src, names[i], IndexPath(path, i)));
    if (layers.back()->comp != layers.front()->comp)
      throw ScenarioError(IndexPath(path, i), "the selected layers must be in one composition", names[i]);
  }
  return [layers](ActionContext& ctx) {
    if (layers.empty()) {
      for (auto& comp : ctx.host.project().comps) comp->selection.clear();
      return;
    }
    layers.front()->comp->selection = layers;
  };
}

ActionRun ParseActivateAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "layer"}, {"layer"});
  const Member named = RequireMember(src.spec, src.path, "layer");
  Layer* layer = NamedLayer(src, *named, named.path);
  return [layer](ActionContext& ctx) { ctx.host.project().activeLayer = layer; };
}

ActionRun ParseSetFlagAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "layer", "flag", "value"}, {"layer", "flag", "value"});
  const Member named = RequireMember(src.spec, src.path, "layer");
  Layer* layer = NamedLayer(src, *named, named.path);
  std::string flag;
  ReadRequired(src.spec, src.path, "flag", &flag);
  const FlagField field = FlagNamed(flag);
  if (!field) throw ScenarioError(KeyPath(src.path, "flag"), "not a switch (video, audio, threeD, shy)", flag);
  bool value = false;
  ReadOptional(src.spec, src.path, "value", &value);
  return [layer, field, value](ActionContext&) { layer->flags.*field = value; };
}

} // namespace svhost

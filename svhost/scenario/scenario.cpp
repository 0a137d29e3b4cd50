#include "scenario.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "actions.h"
#include "host/host.h"
#include "json_check.h"
#include "item_loader.h"
#include "mask_loader.h"
#include "project/param_value.h"
#include "transform_loader.h"

namespace svhost {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::runtime_error InFile(const std::string& file, const std::exception& e) {
  return std::runtime_error(file + ": " + e.what());
}

std::string Resolve(const std::string& dir, const std::string& path) {
  fs::path p(path);
  return (p.is_absolute() ? p : fs::path(dir) / p).lexically_normal().string();
}

void CheckTopLevel(const json& doc) {
  CheckKeys(doc, "", {"items", "comps", "actions", "panel", "app"});
  if (doc.contains("items")) RequireArray(doc["items"], "items");
  if (doc.contains("comps")) RequireArray(doc["comps"], "comps");
  if (doc.contains("actions")) RequireArray(doc["actions"], "actions");
}

void BuildItems(const json& doc, Project& project, const std::string& dir) {
  if (!doc.contains("items")) return;
  for (size_t i = 0; i < doc["items"].size(); ++i) {
    const std::string path = IndexPath("items", i);
    auto item = LoadItem(doc["items"][i], path, dir);
    if (project.FindItem(item->id)) throw ScenarioError(KeyPath(path, "id"), "two items have this id", item->id);
    project.items.push_back(std::move(item));
  }
}

FrameRate ReadRate(const json& comp, const std::string& path) {
  FrameRate rate;
  if (!comp.contains("fps")) return rate;
  const json& fps = comp["fps"];
  const std::string p = KeyPath(path, "fps");
  if (fps.is_array()) {
    if (fps.size() != 2) throw ScenarioError(p, "a frame rate is a number or [num, den]", fps);
    rate.num = A_long(ReadInteger(fps[0], IndexPath(p, 0), 1, 1000000));
    rate.den = A_u_long(ReadInteger(fps[1], IndexPath(p, 1), 1, 1000000));
    return rate;
  }
  if (!FrameRateFromNumber(ReadNumber(fps, p, 1, 1000), &rate))
    throw ScenarioError(p, "a frame rate is a whole number, 23.976, 29.97, 59.94 or [num, den]", fps);
  return rate;
}

void ReadLayerFlags(const json& flags, const std::string& path, LayerFlags& out) {
  CheckKeys(flags, path, {"video", "audio", "threeD", "shy"});
  if (flags.contains("video")) out.video = ReadBool(flags["video"], KeyPath(path, "video"));
  if (flags.contains("audio")) out.audio = ReadBool(flags["audio"], KeyPath(path, "audio"));
  if (flags.contains("threeD")) out.threeD = ReadBool(flags["threeD"], KeyPath(path, "threeD"));
  if (flags.contains("shy")) out.shy = ReadBool(flags["shy"], KeyPath(path, "shy"));
}

struct PendingEffect {
  Layer* layer;
  const json* spec;
  std::string path;
};

void BuildLayers(const json& spec, const std::string& path, Comp& comp, Project& project,
                 std::vector<PendingEffect>& effects) {
  if (!spec.contains("layers")) return;
  const json& layers = RequireArray(spec["layers"], KeyPath(path, "layers"));
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string lp = IndexPath(KeyPath(path, "layers"), i);
    const json& l = layers[i];
    CheckKeys(l, lp, {"name", "source", "offset", "effects", "flags", "masks", "transform"}, {"source"});
    const std::string source_id = ReadString(l["source"], KeyPath(lp, "source"));
    Item* source = project.FindItem(source_id);
    if (!source) throw ScenarioError(KeyPath(lp, "source"), "no item has this id", source_id);
    const std::string name = l.contains("name") ? ReadString(l["name"], KeyPath(lp, "name")) : "";
    Layer* layer = project.AddLayer(comp, source, name, comp.layers.size());
    if (l.contains("offset")) layer->offset = ReadTime(l["offset"], KeyPath(lp, "offset"), comp.rate, false);
    if (l.contains("flags")) ReadLayerFlags(l["flags"], KeyPath(lp, "flags"), layer->flags);
    if (l.contains("masks")) layer->masks = LoadMasks(l["masks"], KeyPath(lp, "masks"));
    if (l.contains("transform")) LoadTransform(l["transform"], KeyPath(lp, "transform"), *layer);
    if (l.contains("effects")) {
      const json& fx = RequireArray(l["effects"], KeyPath(lp, "effects"));
      for (size_t e = 0; e < fx.size(); ++e) effects.push_back({layer, &fx[e], IndexPath(KeyPath(lp, "effects"), e)});
    }
  }
}

void BuildComp(const json& spec, const std::string& path, Project& project, std::vector<PendingEffect>& effects) {
  CheckKeys(spec, path, {"id", "width", "height", "fps", "duration", "workArea", "pixelAspect", "layers"}, {"id"});
  auto comp = std::make_unique<Comp>();
  comp->id = ReadString(spec["id"], KeyPath(path, "id"));
  if (spec.contains("width")) comp->width = A_long(ReadInteger(spec["width"], KeyPath(path, "width"), 1, 30000));
  if (spec.contains("height")) comp->height = A_long(ReadInteger(spec["height"], KeyPath(path, "height"), 1, 30000));
  comp->rate = ReadRate(spec, path);
  const A_u_long scale = A_u_long(comp->rate.num);
  comp->duration = spec.contains("duration") ? ReadTime(spec["duration"], KeyPath(path, "duration"), comp->rate, false)
                                             : SecondsToTime(10.0, scale);
  if (comp->duration.value <= 0) throw ScenarioError(KeyPath(path, "duration"), "must be positive", spec["duration"]);
  if (spec.contains("pixelAspect")) {
    const std::string p = KeyPath(path, "pixelAspect");
    const json& pa = spec["pixelAspect"];
    if (!pa.is_array() || pa.size() != 2) throw ScenarioError(p, "a pixel aspect is [num, den]", pa);
    comp->pixelAspect = A_Ratio{A_long(ReadInteger(pa[0], IndexPath(p, 0), 1, 1000)),
                                A_u_long(ReadInteger(pa[1], IndexPath(p, 1), 1, 1000))};
  }
  comp->workAreaStart = A_Time{0, scale};
  comp->workAreaDuration = comp->duration;
  if (spec.contains("workArea")) {
    const std::string p = KeyPath(path, "workArea");
    CheckKeys(spec["workArea"], p, {"start", "duration"});
    if (spec["workArea"].contains("start"))
      comp->workAreaStart = ReadTime(spec["workArea"]["start"], KeyPath(p, "start"), comp->rate, false);
    if (spec["workArea"].contains("duration"))
      comp->workAreaDuration = ReadTime(spec["workArea"]["duration"], KeyPath(p, "duration"), comp->rate, false);
    if (comp->workAreaDuration.value <= 0)
      throw ScenarioError(KeyPath(p, "duration"), "must be positive", spec["workArea"]["duration"]);
  }
  for (const auto& c : project.comps)
    if (c->id == comp->id) throw ScenarioError(KeyPath(path, "id"), "two compositions have this id", comp->id);
  Comp& ref = *comp;
  project.comps.push_back(std::move(comp));
  BuildLayers(spec, path, ref, project, effects);
}

void ApplyInitialParams(Host& host, EffectInstance& fx, const json& params, const std::string& path) {
  RequireObject(params, path);
  for (const auto& [key, value] : params.items()) {
    const std::string p = KeyPath(path, key);
    size_t used = 0;
    long index = -1;
    try {
      index = std::stol(key, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != key.size() || index < 1 || size_t(index) >= fx.params.size())
      throw ScenarioError(p, "not a parameter index of this effect (1 to " + std::to_string(fx.params.size() - 1) + ")");
    PF_ParamDef def;
    A_long layer_id = 0;
    std::string problem = ParamFromJson(value, fx.params[size_t(index)], host.project(), &def, &layer_id);
    if (!problem.empty()) throw ScenarioError(p, problem, value);
    fx.params[size_t(index)].def.u = def.u;
    fx.params[size_t(index)].layerId = layer_id;
    RepointParamTexts(fx.params[size_t(index)]);
  }
}

void BuildEffects(Host& host, const std::vector<PendingEffect>& pending, const std::string& dir) {
  std::vector<EffectInstance*> made;
  for (const auto& pe : pending) {
    CheckKeys(*pe.spec, pe.path, {"plugin", "params"}, {"plugin"});
    const std::string plugin_path = Resolve(dir, ReadString((*pe.spec)["plugin"], KeyPath(pe.path, "plugin")));
    LoadedPlugin* plugin = nullptr;
    try {
      plugin = &host.LoadPlugin(plugin_path);
    } catch (const HostError& e) {
      throw ScenarioError(KeyPath(pe.path, "plugin"), e.what());
    }
    if (!plugin->Usable())
      throw ScenarioError(KeyPath(pe.path, "plugin"), "the plug-in refused to set up (global setup result " +
                                                          std::to_string(plugin->globalSetupResult) + ")");
    EffectInstance& fx = host.AddEffect(*pe.layer, *plugin);
    if (pe.spec->contains("params")) ApplyInitialParams(host, fx, (*pe.spec)["params"], KeyPath(pe.path, "params"));
    made.push_back(&fx);
  }
  for (EffectInstance* fx : made) host.SetUpInstance(*fx);
}

void ReadPanel(const json& doc, Project& project) {
  if (!doc.contains("panel")) return;
  CheckKeys(doc["panel"], "panel", {"left", "top", "right", "bottom"});
  auto side = [&](const char* key, A_long& out) {
    if (doc["panel"].contains(key)) out = A_long(ReadInteger(doc["panel"][key], KeyPath("panel", key), -32768, 32767));
  };
  side("left", project.panel.left);
  side("top", project.panel.top);
  side("right", project.panel.right);
  side("bottom", project.panel.bottom);
}

// The application around the project: {"background": [red, green, blue]},
// the interface colour custom controls are drawn on, 0 to 255 each.
void ReadApp(const json& doc, UiState& ui) {
  if (!doc.contains("app")) return;
  CheckKeys(doc["app"], "app", {"background"});
  if (!doc["app"].contains("background")) return;
  const std::string path = KeyPath("app", "background");
  const json& rgb = doc["app"]["background"];
  if (!rgb.is_array() || rgb.size() != 3) throw ScenarioError(path, "a colour here is [red, green, blue]", rgb);
  A_u_short c[3];
  for (size_t i = 0; i < 3; ++i) c[i] = AppComponent(int(ReadInteger(rgb[i], IndexPath(path, i), 0, 255)));
  ui.background = PF_App_Color{c[0], c[1], c[2]};
}

ActionRun ParseAction(const json& spec, size_t i, Host& host, const std::string& dir) {
  const std::string path = IndexPath("actions", i);
  RequireObject(spec, path);
  if (!spec.contains("do")) throw ScenarioError(KeyPath(path, "do"), "missing key");
  const std::string kind = ReadString(spec["do"], KeyPath(path, "do"));
  for (const auto& k : ActionKinds())
    if (kind == k.name) return k.parse(ActionSource{spec, path, host, dir});
  throw ScenarioError(KeyPath(path, "do"), "unknown action", kind);
}

} // namespace

Scenario Scenario::Load(const std::string& file) {
  Scenario s;
  s.file_ = file;
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file + ": cannot open the scenario file");
  try {
    s.doc_ = json::parse(in);
    CheckTopLevel(s.doc_);
  } catch (const json::parse_error& e) {
    throw std::runtime_error(file + ": not valid JSON: " + e.what());
  } catch (const std::exception& e) {
    throw InFile(file, e);
  }
  return s;
}

std::string Scenario::Directory() const {
  fs::path dir = fs::path(file_).parent_path();
  return dir.empty() ? std::string(".") : dir.string();
}

void Scenario::Build(Host& host) {
  try {
    const std::string dir = Directory();
    Project& project = host.project();
    ReadPanel(doc_, project);
    ReadApp(doc_, host.ui());
    BuildItems(doc_, project, dir);
    std::vector<PendingEffect> effects;
    if (doc_.contains("comps"))
      for (size_t i = 0; i < doc_["comps"].size(); ++i) BuildComp(doc_["comps"][i], IndexPath("comps", i), project, effects);
    BuildEffects(host, effects, dir);
    actions_.clear();
    if (doc_.contains("actions"))
      for (size_t i = 0; i < doc_["actions"].size(); ++i) actions_.push_back(ParseAction(doc_["actions"][i], i, host, dir));
  } catch (const std::exception& e) {
    throw InFile(file_, e);
  }
}

void Scenario::Run(ActionContext& ctx) {
  for (size_t i = 0; i < actions_.size(); ++i) {
    try {
      actions_[i](ctx);
    } catch (const std::exception& e) {
      throw std::runtime_error(file_ + ": " + IndexPath("actions", i) + ": " + e.what());
    }
  }
}

} // namespace svhost

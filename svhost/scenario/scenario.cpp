/*
 * Loads a scenario JSON file and builds from it a host's project and a list of runnable actions.
 * Load parses strictly but checks only the top-level keys and that the three lists are arrays.
 * Build then reads faults, panel and app settings, items and compositions with their layers, and
 * only then the effects, once every layer exists. It ends by parsing the actions into closures.
 * Run calls those closures in order and checks the interrupt flag before each. Errors from Load
 * and Build carry the file name; errors from Run also carry the action's path.
 */
#include "scenario.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "actions.h"
#include "audio/audio_source.h"
#include "host/deleted_parent.h"
#include "host/host.h"
#include "json_check.h"
#include "item_loader.h"
#include "mask_loader.h"
#include "output/earlier_output.h"
#include "output/run_files.h"
#include "project/param_names.h"
#include "project/param_value.h"
#include "scenario/param_json.h"
#include "scenario/range_param.h"
#include "stream_loader.h"
#include "strict_json.h"
#include "video/video_format.h"

namespace svhost {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The original exception type is not kept: the result is always a runtime_error whose text is
// prefixed with the file name.
std::runtime_error InFile(const std::string& file, const std::exception& e) {
  return std::runtime_error(file + ": " + e.what());
}

std::string Resolve(const std::string& dir, const std::string& path) {
  fs::path p(path);
  // Absolute paths stay as they are; relative ones are taken from the scenario's folder, so dir
  // "s" with "../p.dll" gives "p.dll".
  return (p.is_absolute() ? p : fs::path(dir) / p).lexically_normal().string();
}

void CheckTopLevel(const json& doc) {
  // Only the top-level keys and the kinds of the lists are checked here, at the document root path
  // ""; their contents are checked during Build.
  CheckKeys(doc, "", {"items", "comps", "actions", "panel", "app", "faults"});
  for (const char* list : {"items", "comps", "actions"})
    if (const Member m = FindMember(doc, "", list)) RequireArray(*m, m.path);
}

void BuildItems(const json& doc, Project& project, const std::string& dir) {
  const Member items = FindMember(doc, "", "items");
  if (!items) return;
  // One DecodedImages is passed to every LoadItem of this build.
  DecodedImages images;
  for (size_t i = 0; i < items->size(); ++i) {
    const std::string path = IndexPath(items.path, i);
    auto item = LoadItem((*items)[i], path, dir, images);
    // A repeated item id is refused at the later item's "id" key.
    if (project.FindItem(item->id)) throw ScenarioError(KeyPath(path, "id"), "two items have this id", item->id);
    project.items.push_back(std::move(item));
  }
}

FrameRate ReadRate(const json& comp, const std::string& path) {
  FrameRate rate;
  const Member m = FindMember(comp, path, "fps");
  // Without "fps", the composition keeps FrameRate's default.
  if (!m) return rate;
  const json& fps = *m;
  const std::string& p = m.path;
  if (fps.is_array()) {
    if (fps.size() != 2) throw ScenarioError(p, "a frame rate is a number or [num, den]", fps);
    // The array form [num, den] allows each part from 1 to 1000000.
    rate.num = A_long(ReadInteger(fps[0], IndexPath(p, 0), 1, 1000000));
    rate.den = A_u_long(ReadInteger(fps[1], IndexPath(p, 1), 1, 1000000));
    return rate;
  }
  // The number form must lie from 1 to 1000 and also be a rate FrameRateFromNumber accepts, such
  // as 30 or 29.97.
  if (!FrameRateFromNumber(ReadNumber(fps, p, 1, 1000), &rate))
    throw ScenarioError(p, "a frame rate is a whole number, 23.976, 29.97, 59.94 or [num, den]", fps);
  return rate;
}

void ReadLayerFlags(const json& flags, const std::string& path, LayerFlags& out) {
  CheckKeys(flags, path, {"video", "audio", "threeD", "shy", "null"});
  ReadOptional(flags, path, "video", &out.video);
  ReadOptional(flags, path, "audio", &out.audio);
  ReadOptional(flags, path, "threeD", &out.threeD);
  ReadOptional(flags, path, "shy", &out.shy);
  ReadOptional(flags, path, "null", &out.null); // a null: no picture, a guide
}

// A layer's offset. Seconds on the composition's time grid (1/num s: at a
// whole frame rate the frames, at 29.97 1/30000 s) and frames ("12f") are
// kept there as before. Seconds between its points are kept to the sample
// of the sound svhost writes (1/48000 s; 1/24000 s past the 44,739 s that
// a time of 1/48000 s units holds), not snapped to a frame: a layer's sound
// is heard where it was placed, and effects see their layer's time rounded
// to their own time scale as they always do.
A_Time ReadLayerOffset(const json& v, const std::string& path, const FrameRate& rate) {
  // A frame text such as "12f" returns the grid time as it is; only plain seconds can move off the
  // grid.
  const A_Time on_grid = ReadTime(v, path, rate, false);
  if (!v.is_number()) return on_grid;
  const double seconds = v.get<double>();
  constexpr double kSameTime = 1e-9; // seconds; decimals are not exact in binary
  // Seconds that land on the grid within 1e-9 keep the grid time. With 30 units per second, 0.5 s
  // becomes 15.
  if (std::fabs(TimeToSeconds(on_grid) - seconds) <= kSameTime) return on_grid;
  // Otherwise the nearest sample unit is used. At a scale of 30 units per second, 0.01 s snaps to
  // 0 on the grid, which is too far off, so it becomes 480 units on a scale of 48000.
  for (const int scale : {kVideoAudioRate, kVideoAudioRate / 2}) {
    const int64_t units = RoundHalfAway(seconds * scale);
    // The bound is symmetric, ±A_long max, and a count too large for the finer scale is retried on
    // the half scale before falling back to the grid.
    if (units >= -std::numeric_limits<A_long>::max() && units <= std::numeric_limits<A_long>::max())
      return A_Time{A_long(units), A_u_long(scale)};
  }
  return on_grid;
}

// An effect recorded while layers are read and built only after all compositions exist. spec
// points into the scenario document.
struct PendingEffect {
  Layer* layer;
  const json* spec;
  std::string path;
};

void BuildLayers(const json& spec, const std::string& path, Comp& comp, Project& project,
                 std::vector<PendingEffect>& effects) {
  const Member list = FindMember(spec, path, "layers");
  if (!list) return;
  const json& layers = RequireArray(*list, list.path);
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string lp = IndexPath(list.path, i);
    const json& l = layers[i];
    // Only "source" is required; every other layer key is optional.
    CheckKeys(l, lp, {"name", "source", "offset", "effects", "flags", "masks", "transform", "parent"}, {"source"});
    const Member source_key = RequireMember(l, lp, "source");
    const std::string source_id = ReadString(*source_key, source_key.path);
    Item* source = project.FindItem(source_id);
    if (!source) throw ScenarioError(source_key.path, "no item has this id", source_id);
    const Member name_key = FindMember(l, lp, "name");
    const std::string name = name_key ? NameFromScenario(*name_key, name_key.path, true) : std::string();
    // A new layer is appended at index comp.layers.size(). Its offset, flags, masks and transform
    // are then filled in on the returned layer.
    Layer* layer = project.AddLayer(comp, source, name, comp.layers.size());
    if (const Member m = FindMember(l, lp, "offset")) layer->offset = ReadLayerOffset(*m, m.path, comp.rate);
    if (const Member m = FindMember(l, lp, "flags")) ReadLayerFlags(*m, m.path, layer->flags);
    if (const Member m = FindMember(l, lp, "masks")) layer->masks = LoadMasks(*m, m.path);
    if (const Member m = FindMember(l, lp, "transform")) LoadTransform(*m, m.path, *layer);
    if (const Member m = FindMember(l, lp, "effects")) {
      const json& fx = RequireArray(*m, m.path);
      // Effects are only queued here; BuildEffects creates them once every composition and layer
      // exists.
      for (size_t e = 0; e < fx.size(); ++e) effects.push_back({layer, &fx[e], IndexPath(m.path, e)});
    }
  }
  // Parents may name layers further down the list.
  ParentLinker parents(comp);
  // This second pass uses comp.layers[i] for the i-th list entry. It relies on the composition
  // being built here from empty, with each layer appended in list order.
  for (size_t i = 0; i < layers.size(); ++i)
    if (const Member m = FindMember(layers[i], IndexPath(list.path, i), "parent"))
      parents.Link(*m, m.path, *comp.layers[i]);
}

// A positive time, when the object has `key`.
void ReadDuration(const json& obj, const std::string& path, const char* key, const FrameRate& rate, A_Time* out) {
  const Member m = FindMember(obj, path, key);
  if (!m) return;
  *out = ReadTime(*m, m.path, rate, false);
  // Zero and negative durations are refused at the key's path.
  if (out->value <= 0) throw ScenarioError(m.path, "must be positive", *m);
}

void BuildComp(const json& spec, const std::string& path, Project& project, std::vector<PendingEffect>& effects) {
  CheckKeys(spec, path, {"id", "width", "height", "fps", "duration", "workArea", "pixelAspect", "layers"}, {"id"});
  auto comp = std::make_unique<Comp>();
  const Member id = RequireMember(spec, path, "id");
  comp->id = ReadString(*id, id.path);
  ReadOptional(spec, path, "width", 1, 30000, &comp->width);
  ReadOptional(spec, path, "height", 1, 30000, &comp->height);
  comp->rate = ReadRate(spec, path);
  const A_u_long scale = A_u_long(comp->rate.num);
  // The default duration is 10 seconds on the rate's scale, rate.num, and is replaced when
  // "duration" is given.
  comp->duration = SecondsToTime(10.0, scale);
  ReadDuration(spec, path, "duration", comp->rate, &comp->duration);
  if (const Member m = FindMember(spec, path, "pixelAspect")) {
    const json& pa = *m;
    if (!pa.is_array() || pa.size() != 2) throw ScenarioError(m.path, "a pixel aspect is [num, den]", pa);
    comp->pixelAspect = A_Ratio{A_long(ReadInteger(pa[0], IndexPath(m.path, 0), 1, 1000)),
                                A_u_long(ReadInteger(pa[1], IndexPath(m.path, 1), 1, 1000))};
  }
  comp->workAreaStart = A_Time{0, scale};
  // The work area defaults to the whole composition, and each key given replaces only its own
  // part.
  comp->workAreaDuration = comp->duration;
  if (const Member m = FindMember(spec, path, "workArea")) {
    CheckKeys(*m, m.path, {"start", "duration"});
    ReadOptional(*m, m.path, "start", comp->rate, false, &comp->workAreaStart);
    ReadDuration(*m, m.path, "duration", comp->rate, &comp->workAreaDuration);
    // The end is summed in 64 bits so that start plus duration cannot overflow. Because a missing
    // "duration" stays the whole composition, {"start": 2} in a 10 s composition gives an end of
    // 12 and is refused.
    const int64_t end = int64_t(comp->workAreaStart.value) + comp->workAreaDuration.value;
    if (comp->workAreaStart.value < 0 || end > comp->duration.value)
      throw ScenarioError(
          m.path,
          "the work area must lie within the composition (0 to " + NumberText(TimeToSeconds(comp->duration)) + " s)",
          *m);
  }
  // A repeated composition id is found only after every other field of the new one has been read.
  for (const auto& c : project.comps)
    if (c->id == comp->id) throw ScenarioError(id.path, "two compositions have this id", comp->id);
  // The reference stays valid after the move, since the unique_ptr keeps the Comp at the same
  // address.
  Comp& ref = *comp;
  project.comps.push_back(std::move(comp));
  BuildLayers(spec, path, ref, project, effects);
}

// The parameter a key of "params" stands for: its index in the plain decimal
// form (" 2", "+2" or "02" would be a second spelling of one parameter) or
// its name (see param_names.h). Throws naming the key.
size_t ParamIndexOfKey(const EffectInstance& fx, const std::string& key, const std::string& path) {
  // Names are tried first. A result of 0 or one past the list counts as no match, so index 0 can
  // never be chosen by name.
  const size_t named = size_t(ParamIndexNamed(fx.plugin->MatchName(), fx.params, key));
  if (named > 0 && named < fx.params.size()) return named;
  size_t used = 0;
  long index = -1;
  try {
    // A key that is not a number, or that overflows long, makes stol throw; used becomes 0 and the
    // key is refused below.
    index = std::stol(key, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // Only the plain decimal spelling passes: "2" is accepted, while "02", " 2" or "2x" fail the
  // comparison with to_string. The allowed range is 1 to params.size() - 1.
  if (used != key.size() || key != std::to_string(index) || index < 1 || size_t(index) >= fx.params.size()) {
    const bool has_names = !ParamNamesOf(fx.plugin->MatchName(), fx.params).empty();
    throw ScenarioError(path, "not a parameter index of this effect (1 to " + std::to_string(fx.params.size() - 1) +
                                  ")" + (has_names ? " nor one of its parameter names" : ""));
  }
  return size_t(index);
}

void ApplyInitialParams(Host& host, EffectInstance& fx, const json& params, const std::string& path) {
  RequireObject(params, path);
  std::map<size_t, std::string> given; // index -> the key that set it
  std::set<std::string> range_texts;   // keys whose value is a range's text
  // Each parameter index may be claimed once across the whole "params" object. A second claim
  // throws, with advice that depends on whether a range text made either claim.
  auto claim = [&](size_t index, const std::string& key, const std::string& p) {
    const auto [it, fresh] = given.emplace(index, key);
    if (fresh) return;
    const bool text = range_texts.count(key) || range_texts.count(it->second);
    throw ScenarioError(p, "parameter " + std::to_string(index) + " is already set by \"" + it->second + "\": " +
                               (text ? "a range's text sets its corners, type, falloff and output; give each once"
                                     : "give its name or its number, not both"));
  };
  auto set = [&](size_t index, const json& value, const std::string& p) {
    PF_ParamDef def;
    A_long layer_id = 0;
    // The value is converted into a copy of the definition first, so a refused value leaves the
    // parameter as it was.
    std::string problem = ParamFromJson(value, fx.params[index], host.project(), &def, &layer_id);
    if (!problem.empty()) throw ScenarioError(p, problem, value);
    // Only the union and the layer id are copied back; the rest of the stored definition stays as
    // it was.
    fx.params[index].def.u = def.u;
    fx.params[index].layerId = layer_id;
    RepointParamTexts(fx.params[index]);
  };
  for (const auto& [key, value] : params.items()) {
    const std::string p = KeyPath(path, key);
    // A range text is tried before the key is read as an index or name. When it yields values, all
    // of them are claimed and set, and the key gets no ordinary handling.
    const auto range_values = RangeTextValues(fx, key, value, p);
    if (!range_values.empty()) range_texts.insert(key);
    for (const auto& [index, v] : range_values) {
      claim(index, key, p);
      set(index, v, p);
    }
    if (!range_values.empty()) continue;
    const size_t index = ParamIndexOfKey(fx, key, p);
    claim(index, key, p);
    // An object value is read by LoadParamStream at the composition's frame rate instead of as a
    // single value.
    if (value.is_object()) {
      LoadParamStream(value, p, fx.params[index], host.project(), fx.layer->comp->rate);
      continue;
    }
    set(index, value, p);
  }
}

// Why a loaded plug-in cannot be applied: the setup that it refused, with
// its result.
std::string SetupRefusal(const LoadedPlugin& plugin) {
  // A failed global setup is reported first; otherwise the refusal is the parameter setup's
  // result.
  if (plugin.globalSetupResult != PF_Err_NONE)
    return "the plug-in refused to set up (global setup result " + std::to_string(plugin.globalSetupResult) + ")";
  return "the plug-in refused to declare its parameters (parameter setup result " +
         std::to_string(plugin.paramsSetupResult) + ")";
}

// Every effect is loaded, added and given its initial parameters in order. SetUpInstance is called
// for each only after all of them have been added.
void BuildEffects(Host& host, const std::vector<PendingEffect>& pending, const std::string& dir) {
  std::vector<EffectInstance*> made;
  for (const auto& pe : pending) {
    CheckKeys(*pe.spec, pe.path, {"plugin", "params"}, {"plugin"});
    const Member plugin_key = RequireMember(*pe.spec, pe.path, "plugin");
    // The plug-in path is taken from the scenario's folder when relative.
    const std::string plugin_path = Resolve(dir, ReadString(*plugin_key, plugin_key.path));
    LoadedPlugin* plugin = nullptr;
    try {
      plugin = &host.LoadPlugin(plugin_path);
    } catch (const HostError& e) {
      // A load failure is reported at the "plugin" key, keeping the host's message.
      throw ScenarioError(plugin_key.path, e.what());
    }
    if (!plugin->Usable()) throw ScenarioError(plugin_key.path, SetupRefusal(*plugin));
    EffectInstance& fx = host.AddEffect(*pe.layer, *plugin);
    if (const Member m = FindMember(*pe.spec, pe.path, "params")) ApplyInitialParams(host, fx, *m, m.path);
    made.push_back(&fx);
  }
  for (EffectInstance* fx : made) host.SetUpInstance(*fx);
}

void ReadPanel(const json& doc, Project& project) {
  const Member panel = FindMember(doc, "", "panel");
  if (!panel) return;
  CheckKeys(*panel, panel.path, {"left", "top", "right", "bottom"});
  // Each panel edge is optional and limited to the signed 16-bit range.
  ReadOptional(*panel, panel.path, "left", -32768, 32767, &project.panel.left);
  ReadOptional(*panel, panel.path, "top", -32768, 32767, &project.panel.top);
  ReadOptional(*panel, panel.path, "right", -32768, 32767, &project.panel.right);
  ReadOptional(*panel, panel.path, "bottom", -32768, 32767, &project.panel.bottom);
}

// What becomes of a deleted layer's children: "keepValues" (the default) or
// "keepPlace". Set on every load, so that a host never keeps an earlier rule.
void ReadDeletedParent(const json& app, const std::string& path, Host& host) {
  // The default is set before the key is read, so a missing key restores "keepValues" rather than
  // keeping the rule of an earlier load.
  DeletedParent rule = DeletedParent::ChildrenKeepValues;
  if (const Member key = FindMember(app, path, "deletedParent")) {
    const std::string text = ReadString(*key, key.path);
    if (text == "keepPlace")
      rule = DeletedParent::ChildrenKeepPlace;
    else if (text != "keepValues")
      throw ScenarioError(key.path, "is \"keepValues\" or \"keepPlace\"", *key);
  }
  SetDeletedParentRule(host, rule);
}

// The application around the project: {"background": [red, green, blue]},
// the interface colour custom controls are drawn on, 0 to 255 each, and
// {"deletedParent": "keepPlace"}, what it does to the children of a deleted
// layer.
void ReadApp(const json& doc, Host& host) {
  const Member app = FindMember(doc, "", "app");
  // Even without "app", the deleted-parent rule is reset to its default.
  if (!app) return SetDeletedParentRule(host, DeletedParent::ChildrenKeepValues);
  CheckKeys(*app, app.path, {"background", "deletedParent"});
  ReadDeletedParent(*app, app.path, host);
  UiState& ui = host.ui();
  const Member background = FindMember(*app, app.path, "background");
  // Without "background", the interface colour is left as the host had it.
  if (!background) return;
  const std::string& path = background.path;
  const json& rgb = *background;
  if (!rgb.is_array() || rgb.size() != 3) throw ScenarioError(path, "a colour here is [red, green, blue]", rgb);
  A_u_short c[3];
  // Each component must be a whole number from 0 to 255, converted by AppComponent before being
  // stored.
  for (size_t i = 0; i < 3; ++i) c[i] = AppComponent(int(ReadInteger(rgb[i], IndexPath(path, i), 0, 255)));
  ui.background = PF_App_Color{c[0], c[1], c[2]};
}

// Failures to inject: {"call": NAME, "nth": N, "error": CODE} fails the N-th
// call of a host function (the first when "nth" is left out);
// {"suite": NAME, "version": V} makes a suite unavailable.
void ReadFaults(const json& doc, FaultPlan& faults) {
  const Member faults_key = FindMember(doc, "", "faults");
  if (!faults_key) return;
  const json& list = RequireArray(*faults_key, faults_key.path);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string path = IndexPath(faults_key.path, i);
    const json& f = RequireObject(list[i], path);
    // The presence of "suite" picks the suite form, which then requires "version" and refuses
    // "call"; anything else must be a call fault.
    if (FindMember(f, path, "suite")) {
      CheckKeys(f, path, {"suite", "version"}, {"suite", "version"});
      SuiteFault fault;
      const Member suite = RequireMember(f, path, "suite");
      fault.suite = ReadString(*suite, suite.path);
      if (fault.suite.empty()) throw ScenarioError(suite.path, "names no suite", *suite);
      ReadRequired(f, path, "version", 1, 1000, &fault.version);
      faults.Add(std::move(fault));
      continue;
    }
    CheckKeys(f, path, {"call", "nth", "error"}, {"call", "error"});
    CallFault fault;
    const Member call = RequireMember(f, path, "call");
    fault.call = ReadString(*call, call.path);
    if (fault.call.empty()) throw ScenarioError(call.path, "names no host function", *call);
    // When "nth" is absent, fault.nth keeps CallFault's starting value.
    ReadOptional(f, path, "nth", 1, 1000000000, &fault.nth);
    const Member error = RequireMember(f, path, "error");
    // Any 32-bit error code is accepted except 0, which is refused just below.
    fault.error = A_Err(ReadInteger(*error, error.path, INT32_MIN, INT32_MAX));
    if (fault.error == 0) throw ScenarioError(error.path, "a failure needs an error other than 0", *error);
    faults.Add(std::move(fault));
  }
}

ActionRun ParseAction(const json& spec, size_t i, Host& host, const std::string& dir,
                      std::vector<std::string>& outputs) {
  const std::string path = IndexPath("actions", i);
  RequireObject(spec, path);
  const Member do_key = RequireMember(spec, path, "do");
  const std::string kind = ReadString(*do_key, do_key.path);
  // The first kind whose name matches parses the action. The returned wrapper reports the kind
  // through onAction, when one is set, before running it.
  for (const auto& k : ActionKinds()) {
    if (kind != k.name) continue;
    ActionRun run = k.parse(ActionSource{spec, path, host, dir, &outputs});
    return [kind, run = std::move(run)](ActionContext& ctx) {
      if (ctx.onAction) ctx.onAction(kind);
      run(ctx);
    };
  }
  // A "do" that matches no kind is refused at that key, with the kind shown.
  throw ScenarioError(do_key.path, "unknown action", kind);
}

// Removes the files an earlier run left under the names the actions write
// (see output/earlier_output.h), so that a run that stops part-way leaves
// only its own pictures beside its project.json. A name that is one of the
// run's inputs or outputs is left alone: its action refuses it.
void ClearEarlierOutputs(const ActionContext& ctx, const std::vector<std::string>& names) {
  // Only names that CheckImage accepts are removed; a name it refuses is skipped, so its action
  // can report the problem itself.
  for (const std::string& name : names) {
    const std::string file = (fs::path(ctx.outDir) / name).string();
    try {
      ctx.CheckImage(file);
    } catch (const std::exception&) {
      continue;
    }
    RemoveEarlierOutput(file);
  }
}

// The first action, preceded by the clearing: it runs once the project is
// built, just before anything is written.
ActionRun ClearingFirst(std::vector<std::string> outputs, ActionRun first) {
  // The clearing is folded into the first action so that it happens at run time, not while the
  // project is built.
  return [outputs = std::move(outputs), first = std::move(first)](ActionContext& ctx) {
    ClearEarlierOutputs(ctx, outputs);
    first(ctx);
  };
}

} // namespace

Scenario Scenario::Load(const std::string& file) {
  Scenario s;
  s.file_ = file;
  // A file that cannot be opened is reported before any parsing starts.
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file + ": cannot open the scenario file");
  try {
    s.doc_ = ParseStrictJson(in);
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
  // A bare file name has an empty parent, so "." stands for the current folder.
  return dir.empty() ? std::string(".") : dir.string();
}

// Every string value under items' "audio" and "image" and under effects' "plugin" is collected,
// paths taken from the scenario's folder. Compositions and layers that are not objects are
// skipped, since only the top level has been checked at this point.
std::vector<std::pair<std::string, std::string>> Scenario::InputFiles() const {
  std::vector<std::pair<std::string, std::string>> files;
  const std::string dir = Directory();
  auto add = [&](const json& v, const char* role) {
    if (v.is_string()) files.emplace_back(Resolve(dir, v.get<std::string>()), role);
  };
  for (const auto& item : doc_.value("items", json::array())) {
    if (const Member audio = FindMember(item, "", "audio")) add(*audio, "an audio file of the scenario");
    if (const Member image = FindMember(item, "", "image")) add(*image, "an image of the scenario");
  }
  for (const auto& comp : doc_.value("comps", json::array()))
    for (const auto& layer : comp.is_object() ? comp.value("layers", json::array()) : json::array())
      for (const auto& fx : layer.is_object() ? layer.value("effects", json::array()) : json::array())
        if (const Member plugin = FindMember(fx, "", "plugin")) add(*plugin, "a plug-in of the scenario");
  return files;
}

void ActionContext::CheckImage(const std::string& path) const {
  // Without a files record, nothing is checked.
  if (files) files->CheckOutput(path, "the image");
}

void ActionContext::Wrote(const std::string& path) {
  // Each path is recorded once, in the order it was first written.
  if (std::find(written.begin(), written.end(), path) == written.end()) written.push_back(path);
}

void Scenario::Build(Host& host) {
  try {
    const std::string dir = Directory();
    Project& project = host.project();
    // Faults are read before any plug-in of this build is loaded or set up.
    ReadFaults(doc_, host.faults());
    ReadPanel(doc_, project);
    ReadApp(doc_, host);
    BuildItems(doc_, project, dir);
    for (const auto& item : project.items)
      if (item->audio && !item->audio->LengthNote().empty()) host.messages().Add(item->audio->LengthNote());
    std::vector<PendingEffect> effects;
    if (const Member comps = FindMember(doc_, "", "comps"))
      for (size_t i = 0; i < comps->size(); ++i) BuildComp((*comps)[i], IndexPath(comps.path, i), project, effects);
    BuildEffects(host, effects, dir);
    // Clearing first means a second Build replaces the action list rather than adding to it.
    actions_.clear();
    std::vector<std::string> outputs;
    if (const Member actions = FindMember(doc_, "", "actions"))
      for (size_t i = 0; i < actions->size(); ++i)
        actions_.push_back(ParseAction((*actions)[i], i, host, dir, outputs));
    // The clearing is added only when there is a first action to carry it and at least one output
    // name was collected.
    if (!actions_.empty() && !outputs.empty()) actions_.front() = ClearingFirst(std::move(outputs), actions_.front());
  } catch (const std::exception& e) {
    throw InFile(file_, e);
  }
}

void Scenario::Run(ActionContext& ctx) {
  // A signal that came while the scenario loaded, or during any action
  // (the last one too), is reported as the interruption it was.
  for (size_t i = 0;; ++i) {
    // The flag is checked again once i reaches the end, so a signal that came during the last
    // action still throws.
    if (ctx.interrupted && *ctx.interrupted) throw InterruptedError();
    if (i == actions_.size()) return;
    try {
      actions_[i](ctx);
      // actionsDone counts only actions that returned normally.
      ctx.actionsDone = i + 1;
    } catch (const InterruptedError&) {
      throw; // an action stopped part-way by a signal (a video between frames)
    } catch (const std::exception& e) {
      // Other failures are prefixed with the file and the action's path, while InterruptedError
      // passes through unchanged.
      throw std::runtime_error(file_ + ": " + IndexPath("actions", i) + ": " + e.what());
    }
  }
}

} // namespace svhost

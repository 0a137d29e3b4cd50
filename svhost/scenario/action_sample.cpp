// "sample": evaluates layers at a list of times and records, per layer and
// time, each transform stream after its expression, the world matrix, where
// the anchor point lands in the composition and the opacity (project.json's
// "samples").
//
//   {"do": "sample", "times": [0, 1.5, "12f"], "layers": ["Copy", "Null"]}
//
// Times are composition seconds, sampled exactly as given (between frames
// too, as expressions evaluate them), or frames.
// "layers" names layers by their shown name; without it every layer of every
// composition is sampled. Names are looked up when the action runs, so
// layers that earlier actions create can be sampled.
#include "actions.h"
#include "expr/engine.h"
#include "host/host.h"
#include "json_check.h"
#include "layer_sample.h"
#include "stream_loader.h"
#include "world/world_transform.h"

namespace svhost {

namespace {

struct SampleJob {
  nlohmann::json times;
  std::vector<std::pair<std::string, std::string>> layers; // host bytes and as written; empty: all
  std::string path;
};

std::vector<Layer*> SampledLayers(Project& project, const SampleJob& job) {
  std::vector<Layer*> out;
  if (job.layers.empty()) {
    for (auto& comp : project.comps)
      for (auto& l : comp->layers) out.push_back(l.get());
    return out;
  }
  for (const auto& [name, written] : job.layers) {
    Layer* l = project.FindLayer(name);
    if (!l) throw std::runtime_error("no layer named \"" + written + "\" to sample");
    out.push_back(l);
  }
  return out;
}

} // namespace

LayerSample SampleLayer(ExpressionEngine& engine, WorldMatrices& worlds, Layer& layer, double t) {
  LayerSample s;
  s.layer = layer.DisplayName();
  s.id = layer.id;
  s.time = t;
  const TransformValues values = EvaluateTransform(engine, layer, t);
  for (const auto& name : TransformStreamNames())
    if (auto it = values.find(name); it != values.end()) s.values.emplace_back(name, it->second);
  s.worldMatrix = worlds.Of(layer);
  auto anchor = values.count("anchorPoint") ? values.at("anchorPoint") : std::vector<double>{0, 0, 0};
  anchor.resize(3, 0.0);
  if (!layer.flags.threeD) anchor[2] = 0.0;
  s.worldPosition = Apply(s.worldMatrix, {anchor[0], anchor[1], anchor[2]});
  if (values.count("opacity") && !values.at("opacity").empty()) s.opacity = values.at("opacity")[0];
  return s;
}

LayerSample SampleLayer(ExpressionEngine& engine, Layer& layer, double t) {
  WorldMatrices worlds(engine, t);
  return SampleLayer(engine, worlds, layer, t);
}

namespace {

// The times to sample in composition seconds: a number exactly as written
// (checked to lie in the composition's time range), "12f" as frame 12.
std::vector<double> ReadSampleSeconds(const nlohmann::json& list, const std::string& path, const FrameRate& rate) {
  RequireArray(list, path);
  if (list.empty()) throw ScenarioError(path, "at least one time is needed");
  std::vector<double> seconds;
  for (size_t i = 0; i < list.size(); ++i) {
    const A_Time t = ReadTime(list[i], IndexPath(path, i), rate, false);
    seconds.push_back(list[i].is_number() ? list[i].get<double>() : TimeToSeconds(t));
  }
  return seconds;
}

} // namespace

std::vector<A_Time> ReadActionTimes(const nlohmann::json& list, const std::string& path, const FrameRate& rate) {
  RequireArray(list, path);
  if (list.empty()) throw ScenarioError(path, "at least one time is needed");
  std::vector<A_Time> times;
  for (size_t i = 0; i < list.size(); ++i) times.push_back(ReadTime(list[i], IndexPath(path, i), rate, true));
  return times;
}

ActionRun ParseSampleAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "times", "layers"}, {"times"});
  auto job = std::make_shared<SampleJob>();
  const Member times = RequireMember(src.spec, src.path, "times");
  job->path = times.path;
  job->times = *times;
  ReadSampleSeconds(job->times, job->path, FrameRate{}); // the shape; each layer's rate applies when run
  if (const Member layers = FindMember(src.spec, src.path, "layers")) {
    const nlohmann::json& names = RequireArray(*layers, layers.path);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string path = IndexPath(layers.path, i);
      job->layers.push_back({LayerNameFromScenario(names[i], path), ReadString(names[i], path)});
    }
  }
  return [job](ActionContext& ctx) {
    Project& project = ctx.host.project();
    ExpressionEngine& engine = ctx.host.expressions();
    engine.ForgetValues(); // earlier actions may have changed the project
    // Each sample goes to the spool as it is made, and its world matrices
    // (the layer's and its parents') are made for it alone: the values they
    // are made of are the engine's, remembered within its bound. So sampling
    // takes the same memory for 30 times as for 3,000.
    for (Layer* layer : SampledLayers(project, *job))
      for (double t : ReadSampleSeconds(job->times, job->path, layer->comp->rate))
        project.samples.Add(SampleLayer(engine, *layer, t));
  };
}

} // namespace svhost

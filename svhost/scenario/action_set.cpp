// "set": changes a parameter as a user would in the effect panel.
#include "actions.h"
#include "host/host.h"
#include "json_check.h"
#include "project/param_names.h"
#include "scenario/param_json.h"
#include "scenario/range_param.h"

namespace svhost {

namespace {

// "param": the parameter's index or its English name.
long long ReadParamIndex(const ActionSource& src, const EffectInstance& fx) {
  const Member param = RequireMember(src.spec, src.path, "param");
  if (param->is_string()) {
    const std::string name = param->get<std::string>();
    const size_t named = size_t(ParamIndexNamed(fx.plugin->MatchName(), fx.params, name));
    if (named == 0 || named >= fx.params.size())
      throw ScenarioError(param.path, "no parameter of this effect has this name", name);
    return (long long)named;
  }
  const long long index = ReadInteger(*param, param.path, 1, 100000);
  if (size_t(index) >= fx.params.size())
    throw ScenarioError(param.path, "the effect has parameters 1 to " + std::to_string(fx.params.size() - 1), index);
  return index;
}

struct ParamChange {
  int index;
  PF_ParamDef def;
  A_long layerId;
};

ParamChange ChangeOf(const ActionSource& src, const EffectInstance& fx, size_t index, const nlohmann::json& value,
                     const std::string& path) {
  ParamChange change{int(index), {}, 0};
  std::string problem = ParamFromJson(value, fx.params[index], src.host.project(), &change.def, &change.layerId);
  if (!problem.empty()) throw ScenarioError(path, problem, value);
  return change;
}

} // namespace

// A parameter by its index or name, or a Wavecrest range by its text
// ("param": "range1", "value": "hz=40-120,levels=0.2-0.9"), which changes
// each parameter the text sets, one after another, as a user would.
ActionRun ParseSetAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "layer", "effect", "param", "value"}, {"layer", "param", "value"});
  EffectInstance& fx = ActionEffect(src);
  const Member param = RequireMember(src.spec, src.path, "param");
  const Member value = RequireMember(src.spec, src.path, "value");
  std::vector<ParamChange> changes;
  if (param->is_string())
    for (const auto& [index, v] : RangeTextValues(fx, param->get<std::string>(), *value, value.path))
      changes.push_back(ChangeOf(src, fx, index, v, value.path));
  if (changes.empty()) changes.push_back(ChangeOf(src, fx, size_t(ReadParamIndex(src, fx)), *value, value.path));
  EffectInstance* target = &fx;
  return [target, changes](ActionContext& ctx) {
    for (const ParamChange& c : changes) ctx.host.ChangeParam(*target, c.index, c.def, c.layerId);
  };
}

ActionRun ParseReloadAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do"});
  return [](ActionContext& ctx) { ctx.host.Reload(); };
}

} // namespace svhost

// "set": changes a parameter as a user would in the effect panel.
#include "actions.h"
#include "host/host.h"
#include "json_check.h"
#include "project/param_names.h"
#include "scenario/param_json.h"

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

} // namespace

ActionRun ParseSetAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do", "layer", "effect", "param", "value"}, {"layer", "param", "value"});
  EffectInstance& fx = ActionEffect(src);
  const long long index = ReadParamIndex(src, fx);
  const Member value = RequireMember(src.spec, src.path, "value");
  PF_ParamDef def;
  A_long layer_id = 0;
  std::string problem = ParamFromJson(*value, fx.params[size_t(index)], src.host.project(), &def, &layer_id);
  if (!problem.empty()) throw ScenarioError(value.path, problem, *value);
  EffectInstance* target = &fx;
  return
      [target, index, def, layer_id](ActionContext& ctx) { ctx.host.ChangeParam(*target, int(index), def, layer_id); };
}

ActionRun ParseReloadAction(const ActionSource& src) {
  CheckKeys(src.spec, src.path, {"do"});
  return [](ActionContext& ctx) { ctx.host.Reload(); };
}

} // namespace svhost

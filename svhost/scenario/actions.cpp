/*
 * Maps each "do" name to its parser and holds helpers the action parsers share: recording the
 * image files a run will write, and turning an action's "layer" and "effect" keys into the
 * project's layer and effect instance. ActionEffect calls ActionLayer first, so a bad layer is
 * reported before any effect problem.
 */
#include "actions.h"

#include "host/host.h"
#include "json_check.h"
#include "stream_loader.h"

namespace svhost {

// Built once, on the first call, as a function-local static.
const std::vector<ActionKind>& ActionKinds() {
  static const std::vector<ActionKind> kinds = {
      {"set", ParseSetAction},           {"reload", ParseReloadAction},   {"render", ParseRenderAction},
      {"idle", ParseIdleAction},         {"press", ParsePressAction},     {"drag", ParseDragAction},
      {"release", ParseReleaseAction},   {"click", ParseClickAction},     {"drawControl", ParseDrawControlAction},
      {"sample", ParseSampleAction},     {"preview", ParsePreviewAction}, {"select", ParseSelectAction},
      {"activate", ParseActivateAction}, {"setFlag", ParseSetFlagAction}, {"video", ParseVideoAction},
      {"apply", ParseApplyAction},       {"button", ParseButtonAction},
  };
  return kinds;
}

void PlanOutput(const ActionSource& src, const std::string& name) {
  // Without an outputs list the planned name is dropped.
  if (src.outputs) src.outputs->push_back(name);
}

Layer& ActionLayer(const ActionSource& src) {
  const Member key = RequireMember(src.spec, src.path, "layer");
  const std::string name = LayerNameFromScenario(*key, key.path);
  Layer* layer = src.host.project().FindLayer(name);
  if (!layer) throw ScenarioError(key.path, "no layer has this name", *key);
  // A name two layers share would pick one of them silently.
  size_t sharing = 0;
  // The count includes the layer just found, so more than one means another layer across any
  // composition shows the same name.
  for (const auto& comp : src.host.project().comps)
    for (const auto& other : comp->layers) sharing += other->DisplayName() == name ? 1 : 0;
  if (sharing > 1)
    throw ScenarioError(key.path, std::to_string(sharing) + " layers have this name: give them different names", *key);
  return *layer;
}

EffectInstance& ActionEffect(const ActionSource& src) {
  Layer& layer = ActionLayer(src);
  const Member effect = FindMember(src.spec, src.path, "effect");
  // Without "effect" the first effect is meant; the refusal still names "….effect", since
  // FindMember fills the path for a missing key too.
  const long long index = effect ? ReadInteger(*effect, effect.path, 0, 1000) : 0;
  if (size_t(index) >= layer.effects.size())
    throw ScenarioError(effect.path, "the layer has " + std::to_string(layer.effects.size()) + " effect(s)", index);
  return *layer.effects[size_t(index)];
}

} // namespace svhost

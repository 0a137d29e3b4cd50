// What the host does when an effect edits the composition, for the parts
// that concern effect instances: copies re-set up with their own records,
// instances set down before their layer or their own removal, and the
// installed effects that can be applied.
#include <algorithm>

#include "deleted_parent.h"
#include "host.h"
#include "host_effects.h"
#include "project/layer_ops.h"

namespace svhost {

namespace {

// Takes `which` out of the layer's effect list and hands its ownership to the caller. Returns null
// and leaves the list unchanged when the layer does not hold it.
std::unique_ptr<EffectInstance> TakeInstance(Layer& layer, const EffectInstance* which) {
  auto& list = layer.effects;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == which; });
  if (it == list.end()) return nullptr;
  std::unique_ptr<EffectInstance> taken = std::move(*it);
  list.erase(it);
  return taken;
}

} // namespace

// Walks every layer of every comp. An instance moved to removedEffects or removed with its layer
// no longer counts as live.
bool Host::IsLiveInstance(const EffectInstance* instance) const {
  for (const auto& comp : project_.comps)
    for (const auto& layer : comp->layers)
      for (const auto& fx : layer->effects)
        if (fx.get() == instance) return true;
  return false;
}

Layer* Host::DuplicateLayer(Layer& original) {
  Layer* copy = InsertLayerCopy(project_, original);
  // All copies are created before any record is handled, so copy->effects[i] matches
  // original.effects[i] in the second loop. Each copy takes a new serial from nextSerial_.
  for (const auto& source : original.effects) {
    auto fx = std::make_unique<EffectInstance>();
    fx->plugin = source->plugin;
    fx->layer = copy;
    fx->serial = nextSerial_++;
    fx->installedKey = source->installedKey;
    fx->params = source->params;
    for (auto& p : fx->params) RepointParamTexts(p);
    copy->effects.push_back(std::move(fx));
  }
  // The records go over as a saved project carries them: flattened where the
  // effect flattens. Each copy gets a handle of its own, never the original's.
  for (size_t i = 0; i < original.effects.size(); ++i) {
    EffectInstance& source = *original.effects[i];
    EffectInstance& fx = *copy->effects[i];
    const bool flattens = (source.plugin->outFlags & PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING) != 0;
    // The source is flattened, its flattened record is cloned for the copy, and then the source is
    // re-set up. The source therefore goes on with its own record.
    if (flattens && source.sequenceData) {
      Send(source, PF_Cmd_SEQUENCE_FLATTEN);
      fx.sequenceData = handles_.Clone(source.sequenceData, fx.serial);
      Send(source, PF_Cmd_SEQUENCE_RESETUP);
    } else {
      fx.sequenceData = source.sequenceData ? handles_.Clone(source.sequenceData, fx.serial) : nullptr;
    }
    // The clone is remembered here. If re-setup replaces fx.sequenceData but leaves the clone
    // live, the host warns and disposes of the clone itself.
    PF_Handle handed_in = fx.sequenceData;
    Send(fx, PF_Cmd_SEQUENCE_RESETUP);
    if (handed_in && handed_in != fx.sequenceData && handles_.IsLive(handed_in)) {
      Warn(fx.plugin->MatchName() + ": the record handed in at re-setup was replaced but never disposed");
      handles_.Dispose(handed_in);
    }
    RefreshParamsUI(fx);
  }
  return copy;
}

void Host::DeleteEffect(EffectInstance& instance) {
  // The instance is set down while it is still in its layer. It then goes to removedEffects
  // instead of being destroyed, so pointers to it still point to a live object.
  SetDownInstance(instance, false);
  if (std::unique_ptr<EffectInstance> taken = TakeInstance(*instance.layer, &instance))
    project_.removedEffects.push_back(std::move(taken));
}

// Effects are deleted from the back until none are left, because each DeleteEffect erases its
// instance from layer.effects.
void Host::DeleteLayer(Layer& layer) {
  while (!layer.effects.empty()) DeleteEffect(*layer.effects.back());
#ifndef SVHOST_NO_MEDIA // svhost.exe only loads plug-ins: it never deletes a layer
  if (DeletedParentRule(*this) == DeletedParent::ChildrenKeepPlace) KeepChildrenInPlace(*this, layer);
#endif
  RemoveLayer(project_, layer);
}

void Host::DeleteItem(Item& item) {
  // The layers that use the item are collected first, so no comp's layer list is changed while it
  // is being walked.
  std::vector<Layer*> users;
  for (auto& comp : project_.comps)
    for (auto& layer : comp->layers)
      if (layer->source == &item) users.push_back(layer.get());
  for (Layer* layer : users) DeleteLayer(*layer);
  auto& items = project_.items;
  auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == &item; });
  if (it == items.end()) return;
  // The item is kept in removedItems rather than destroyed.
  project_.removedItems.push_back(std::move(*it));
  items.erase(it);
}

EffectInstance& Host::ApplyEffect(Layer& layer, LoadedPlugin& plugin) {
  EffectInstance& fx = AddEffect(layer, plugin);
  SetUpInstance(fx);
  return fx;
}

void Host::LoadHostEffects() {
  // The host effects are made only once. Later calls return at once.
  if (!hostEffects_.empty()) return;
  hostEffects_ = MakeHostEffects();
  for (auto& effect : hostEffects_) {
    // The owner is a negated serial taken from the same counter as instance serials. Params setup
    // runs only when global setup returned no error.
    effect->owner = -(nextSerial_++);
    effect->installedKey = nextInstalledKey_++;
    effect->globalSetupResult = SendGlobal(*effect, PF_Cmd_GLOBAL_SETUP);
    if (effect->globalSetupResult == PF_Err_NONE) RunParamsSetup(*effect);
  }
}

std::vector<LoadedPlugin*> Host::InstalledEffects() {
  LoadHostEffects();
  std::vector<LoadedPlugin*> all;
  for (auto& p : plugins_)
    if (p->Usable()) all.push_back(p.get());
  for (auto& p : hostEffects_)
    if (p->Usable()) all.push_back(p.get());
  // Usable plug-ins and host effects are merged into one list ordered by installedKey.
  std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->installedKey < b->installedKey; });
  return all;
}

// Searches the merged list linearly. Returns null when no usable effect has `key`.
LoadedPlugin* Host::InstalledEffect(A_long key) {
  for (LoadedPlugin* p : InstalledEffects())
    if (p->installedKey == key) return p;
  return nullptr;
}

} // namespace svhost

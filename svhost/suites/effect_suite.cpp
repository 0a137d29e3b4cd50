// "AEGP Effect Suite" 1: the effects applied to a layer, as handles that the
// caller disposes of; the installed effects, and applying and removing one.
#include <cstring>

#include "aegp_common.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPEffectSuite;
constexpr int kVersion = kAEGPEffectSuiteVersion1;

void Trace(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, err);
}

A_Err GetLayerNumEffects(AEGP_LayerH layerH, A_long* num_effectsPL) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerNumEffects");
  A_Err err = layer && num_effectsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *num_effectsPL = A_long(layer->effects.size());
  Trace("AEGP_GetLayerNumEffects", {{"layer", layer ? layer->id : 0}}, err);
  return err;
}

A_Err GetLayerEffectByIndex(AEGP_PluginID plugin_id, AEGP_LayerH layerH, A_long index, AEGP_EffectRefH* effectPH) {
  Host& host = *CurrentHost();
  Layer* layer = LayerOf(host, layerH, "AEGP_GetLayerEffectByIndex");
  A_Err err = layer && effectPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && (index < 0 || size_t(index) >= layer->effects.size())) err = PF_Err_INVALID_INDEX;
  AEGP_EffectRefH handle = nullptr;
  if (!err) {
    auto object = std::make_unique<EffectRefObject>();
    object->instance = layer->effects[size_t(index)].get();
    handle = NewHostObject<AEGP_EffectRefH>(host, std::move(object), kEffectHandle);
  }
  if (effectPH) *effectPH = handle;
  Trace("AEGP_GetLayerEffectByIndex",
        {{"pluginId", plugin_id}, {"layer", layer ? layer->id : 0}, {"index", index}, {"effect", HandleArg(handle)}},
        err);
  return err;
}

A_Err GetInstalledKeyFromLayerEffect(AEGP_EffectRefH effectH, AEGP_InstalledEffectKey* keyP) {
  EffectInstance* effect = EffectOf(*CurrentHost(), effectH, "AEGP_GetInstalledKeyFromLayerEffect");
  A_Err err = effect && keyP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *keyP = effect->installedKey;
  Trace("AEGP_GetInstalledKeyFromLayerEffect", {{"effect", HandleArg(effectH)}}, err);
  return err;
}

A_Err DisposeEffect(AEGP_EffectRefH effectH) {
  const bool ok = CurrentHost()->objects().Dispose(effectH, kEffectHandle, "AEGP_DisposeEffect");
  const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  Trace("AEGP_DisposeEffect", {{"effect", HandleArg(effectH)}}, err);
  return err;
}

A_Err GetNumInstalledEffects(A_long* countPL) {
  const A_Err err = countPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *countPL = A_long(CurrentHost()->InstalledEffects().size());
  Trace("AEGP_GetNumInstalledEffects", {{"count", err ? json(nullptr) : json(*countPL)}}, err);
  return err;
}

// The installed effect after `key` in key order; NONE starts at the first.
A_Err GetNextInstalledEffect(AEGP_InstalledEffectKey key, AEGP_InstalledEffectKey* nextPH) {
  A_Err err = nextPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  AEGP_InstalledEffectKey next = AEGP_InstalledEffectKey_NONE;
  if (!err) {
    for (LoadedPlugin* p : CurrentHost()->InstalledEffects())
      if (p->installedKey > key) {
        next = p->installedKey;
        break;
      }
    if (next == AEGP_InstalledEffectKey_NONE) err = PF_Err_INVALID_INDEX;
    *nextPH = next;
  }
  Trace("AEGP_GetNextInstalledEffect", {{"key", key}, {"next", next}}, err);
  return err;
}

A_Err GetEffectMatchName(AEGP_InstalledEffectKey key, A_char* match_nameZ) {
  LoadedPlugin* plugin = CurrentHost()->InstalledEffect(key);
  const A_Err err = plugin && match_nameZ ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  std::string name;
  if (!err) {
    name = plugin->MatchName().substr(0, AEGP_MAX_EFFECT_MATCH_NAME_SIZE);
    std::memcpy(match_nameZ, name.c_str(), name.size() + 1);
  }
  Trace("AEGP_GetEffectMatchName", {{"key", key}, {"matchName", err ? json(nullptr) : json(name)}}, err);
  return err;
}

A_Err ApplyEffect(AEGP_PluginID plugin_id, AEGP_LayerH layerH, AEGP_InstalledEffectKey key,
                  AEGP_EffectRefH* effectPH) {
  Host& host = *CurrentHost();
  Layer* layer = LayerOf(host, layerH, "AEGP_ApplyEffect");
  LoadedPlugin* plugin = host.InstalledEffect(key);
  const A_Err err = layer && plugin && effectPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  AEGP_EffectRefH handle = nullptr;
  if (!err) {
    auto object = std::make_unique<EffectRefObject>();
    object->instance = &host.ApplyEffect(*layer, *plugin);
    handle = NewHostObject<AEGP_EffectRefH>(host, std::move(object), kEffectHandle);
  }
  if (effectPH) *effectPH = handle;
  Trace("AEGP_ApplyEffect",
        {{"pluginId", plugin_id}, {"layer", layer ? json(layer->id) : json(nullptr)}, {"key", key},
         {"effect", HandleArg(handle)}},
        err);
  return err;
}

// The instance is set down and leaves its layer; the reference stays to be
// disposed of, and is refused for anything else.
A_Err DeleteLayerEffect(AEGP_EffectRefH effectH) {
  Host& host = *CurrentHost();
  EffectInstance* effect = EffectOf(host, effectH, "AEGP_DeleteLayerEffect");
  const A_Err err = effect ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  const json args = {{"effect", HandleArg(effectH)},
                     {"layer", effect ? json(effect->layer->id) : json(nullptr)},
                     {"matchName", effect ? json(effect->plugin->MatchName()) : json(nullptr)}};
  if (!err) host.DeleteEffect(*effect);
  Trace("AEGP_DeleteLayerEffect", args, err);
  return err;
}

const AEGP_EffectSuite1 kTable = {GetLayerNumEffects,     GetLayerEffectByIndex, GetInstalledKeyFromLayerEffect,
                                  DisposeEffect,          GetNumInstalledEffects, GetNextInstalledEffect,
                                  GetEffectMatchName,     ApplyEffect,           DeleteLayerEffect};

} // namespace

void RegisterEffectSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost

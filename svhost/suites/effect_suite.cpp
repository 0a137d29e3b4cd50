// "AEGP Effect Suite" 1: the effects applied to a layer, as handles that the
// caller disposes of; the installed effects, and applying and removing one.
#include <cstring>

#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPEffectSuite;
constexpr int kVersion = kAEGPEffectSuiteVersion1;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

A_Err SV_CALLCONV GetLayerNumEffects(AEGP_LayerH layerH, A_long* num_effectsPL) noexcept {
  return Serve(kSite, "AEGP_GetLayerNumEffects", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer && num_effectsPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // PF_Err_NONE is zero, so !err means both checks passed and the write is safe; the trace shows
    // layer 0 when the handle is not recognised.
    if (!err) *num_effectsPL = A_long(layer->effects.size());
    return call.Done(err, {{"layer", layer ? layer->id : 0}});
  });
}

A_Err SV_CALLCONV GetLayerEffectByIndex(AEGP_PluginID plugin_id, AEGP_LayerH layerH, A_long index,
                                        AEGP_EffectRefH* effectPH) noexcept {
  return Serve(kSite, "AEGP_GetLayerEffectByIndex", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer && effectPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // The index is zero-based: with three effects, 0 to 2 succeed, while 3 or -1 give
    // INVALID_INDEX. The negative test comes first, so the size_t cast never sees a negative
    // value.
    if (!err && (index < 0 || size_t(index) >= layer->effects.size())) err = PF_Err_INVALID_INDEX;
    AEGP_EffectRefH handle = nullptr;
    if (!err) {
      // Each call makes a fresh handle object, so asking twice gives two handles for one instance;
      // the instance stays owned by the layer's effects list.
      auto object = std::make_unique<EffectRefObject>();
      object->instance = layer->effects[size_t(index)].get();
      handle = NewHostObject<AEGP_EffectRefH>(host, std::move(object), kEffectHandle);
    }
    // The out handle is written on every path, as null when the call fails.
    if (effectPH) *effectPH = handle;
    return call.Done(
        err,
        {{"pluginId", plugin_id}, {"layer", layer ? layer->id : 0}, {"index", index}, {"effect", HandleArg(handle)}});
  });
}

A_Err SV_CALLCONV GetInstalledKeyFromLayerEffect(AEGP_EffectRefH effectH, AEGP_InstalledEffectKey* keyP) noexcept {
  return Serve(kSite, "AEGP_GetInstalledKeyFromLayerEffect", [&](HostCall& call) -> A_Err {
    EffectInstance* effect = EffectOf(call, effectH);
    A_Err err = effect && keyP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *keyP = effect->installedKey;
    return call.Done(err, {{"effect", HandleArg(effectH)}});
  });
}

A_Err SV_CALLCONV DisposeEffect(AEGP_EffectRefH effectH) noexcept {
  return Serve(kSite, "AEGP_DisposeEffect", [&](HostCall& call) -> A_Err {
    // Disposal goes through the host's object table with the kEffectHandle kind, and its result
    // alone decides the error.
    const bool ok = call.host().objects().Dispose(effectH, kEffectHandle, call.fn());
    const A_Err err = ok ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    return call.Done(err, {{"effect", HandleArg(effectH)}});
  });
}

A_Err SV_CALLCONV GetNumInstalledEffects(A_long* countPL) noexcept {
  return Serve(kSite, "AEGP_GetNumInstalledEffects", [&](HostCall& call) -> A_Err {
    const A_Err err = countPL ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *countPL = A_long(call.host().InstalledEffects().size());
    // The count is traced as null when the out pointer is missing.
    return call.Done(err, {{"count", err ? json(nullptr) : json(*countPL)}});
  });
}

// The installed effect after `key` in key order; NONE starts at the first.
A_Err SV_CALLCONV GetNextInstalledEffect(AEGP_InstalledEffectKey key, AEGP_InstalledEffectKey* nextPH) noexcept {
  return Serve(kSite, "AEGP_GetNextInstalledEffect", [&](HostCall& call) -> A_Err {
    A_Err err = nextPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    AEGP_InstalledEffectKey next = AEGP_InstalledEffectKey_NONE;
    if (!err) {
      // The loop takes the first installed key greater than key, which is the next one only
      // because the list is in key order. With keys 2, 5 and 9, key 5 gives 9, and key 9 gives
      // none.
      for (LoadedPlugin* p : call.host().InstalledEffects())
        if (p->installedKey > key) {
          next = p->installedKey;
          break;
        }
      // Past the last key, next stays NONE and the call reports INVALID_INDEX, yet NONE is still
      // written to *nextPH.
      if (next == AEGP_InstalledEffectKey_NONE) err = PF_Err_INVALID_INDEX;
      *nextPH = next;
    }
    return call.Done(err, {{"key", key}, {"next", next}});
  });
}

A_Err SV_CALLCONV GetEffectMatchName(AEGP_InstalledEffectKey key, A_char* match_nameZ) noexcept {
  return Serve(kSite, "AEGP_GetEffectMatchName", [&](HostCall& call) -> A_Err {
    LoadedPlugin* plugin = call.host().InstalledEffect(key);
    const A_Err err = plugin && match_nameZ ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    std::string name;
    if (!err) {
      // The name is cut to AEGP_MAX_EFFECT_MATCH_NAME_SIZE characters and copied with its
      // terminating zero, so the copy is at most that many characters plus one byte.
      name = plugin->MatchName().substr(0, AEGP_MAX_EFFECT_MATCH_NAME_SIZE);
      std::memcpy(match_nameZ, name.c_str(), name.size() + 1);
    }
    return call.Done(err, {{"key", key}, {"matchName", err ? json(nullptr) : json(name)}});
  });
}

A_Err SV_CALLCONV ApplyEffect(AEGP_PluginID plugin_id, AEGP_LayerH layerH, AEGP_InstalledEffectKey key,
                              AEGP_EffectRefH* effectPH) noexcept {
  return Serve(kSite, "AEGP_ApplyEffect", [&](HostCall& call) -> A_Err {
    Host& host = call.host();
    Layer* layer = LayerOf(call, layerH);
    LoadedPlugin* plugin = host.InstalledEffect(key);
    const A_Err err = layer && plugin && effectPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    AEGP_EffectRefH handle = nullptr;
    if (!err) {
      auto object = std::make_unique<EffectRefObject>();
      // The new handle points at the instance that host.ApplyEffect returns for this layer and
      // installed effect.
      object->instance = &host.ApplyEffect(*layer, *plugin);
      handle = NewHostObject<AEGP_EffectRefH>(host, std::move(object), kEffectHandle);
    }
    if (effectPH) *effectPH = handle;
    return call.Done(err, {{"pluginId", plugin_id},
                           {"layer", layer ? json(layer->id) : json(nullptr)},
                           {"key", key},
                           {"effect", HandleArg(handle)}});
  });
}

// The instance is set down and leaves its layer; the reference stays to be
// disposed of, and is refused for anything else.
A_Err SV_CALLCONV DeleteLayerEffect(AEGP_EffectRefH effectH) noexcept {
  return Serve(kSite, "AEGP_DeleteLayerEffect", [&](HostCall& call) -> A_Err {
    EffectInstance* effect = EffectOf(call, effectH);
    const A_Err err = effect ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // The trace arguments are read from the instance, its layer and its plugin before DeleteEffect
    // runs, while the instance is still on its layer.
    const json args = {{"effect", HandleArg(effectH)},
                       {"layer", effect ? json(effect->layer->id) : json(nullptr)},
                       {"matchName", effect ? json(effect->plugin->MatchName()) : json(nullptr)}};
    // The handle itself is not disposed of here; DisposeEffect must still be called for it.
    if (!err) call.host().DeleteEffect(*effect);
    return call.Done(err, args);
  });
}

// The entries fill AEGP_EffectSuite1 in declaration order, so this list must follow the suite
// struct.
const AEGP_EffectSuite1 kTable = {GetLayerNumEffects,
                                  GetLayerEffectByIndex,
                                  GetInstalledKeyFromLayerEffect,
                                  DisposeEffect,
                                  GetNumInstalledEffects,
                                  GetNextInstalledEffect,
                                  GetEffectMatchName,
                                  ApplyEffect,
                                  DeleteLayerEffect};

} // namespace

void RegisterEffectSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost

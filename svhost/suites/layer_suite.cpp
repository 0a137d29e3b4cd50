// "AEGP Layer Suite" 5: a composition's layers, a layer's place, names and
// offset, and conversion between composition and layer time.
#include <cstring>

#include "aegp_common.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPLayerSuite;
constexpr int kVersion = kAEGPLayerSuiteVersion5;
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// PF_Err_NONE when the caller gave somewhere to write the answer.
A_Err RequireOut(const void* out) noexcept { return out ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM; }

A_Err GetCompNumLayers(AEGP_CompH compH, A_long* num_layersPL) noexcept {
  return Serve(kSite, "AEGP_GetCompNumLayers", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    A_Err err = comp ? RequireOut(num_layersPL) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *num_layersPL = A_long(comp->layers.size());
    return call.Done(err, {{"comp", comp ? json(comp->id) : json(nullptr)}});
  });
}

A_Err GetCompLayerByIndex(AEGP_CompH compH, A_long index, AEGP_LayerH* layerPH) noexcept {
  return Serve(kSite, "AEGP_GetCompLayerByIndex", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    A_Err err = comp ? RequireOut(layerPH) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err && (index < 0 || size_t(index) >= comp->layers.size())) err = PF_Err_INVALID_INDEX;
    if (layerPH) *layerPH = err ? nullptr : LayerHandle(comp->layers[size_t(index)].get());
    return call.Done(err, {{"index", index}});
  });
}

A_Err GetLayerIndex(AEGP_LayerH layerH, A_long* indexPL) noexcept {
  return Serve(kSite, "AEGP_GetLayerIndex", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(indexPL) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      const auto& layers = layer->comp->layers;
      for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i].get() == layer) *indexPL = A_long(i);
    }
    return call.Done(err, {{"layer", layer ? layer->id : 0}});
  });
}

A_Err GetLayerParentComp(AEGP_LayerH layerH, AEGP_CompH* compPH) noexcept {
  return Serve(kSite, "AEGP_GetLayerParentComp", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(compPH) : PF_Err_BAD_CALLBACK_PARAM;
    if (compPH) *compPH = err ? nullptr : CompHandle(layer->comp);
    return call.Done(err, {{"layer", layer ? layer->id : 0}, {"comp", err ? json(nullptr) : json(layer->comp->id)}});
  });
}

// Copies a name, cut to fit the host's name size.
void CopyName(const std::string& name, A_char* out) {
  if (!out) return;
  const size_t n = std::min(name.size(), size_t(AEGP_MAX_LAYER_NAME_SIZE - 1));
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
}

A_Err GetLayerName(AEGP_LayerH layerH, A_char* layer_nameZ0, A_char* source_nameZ0) noexcept {
  return Serve(kSite, "AEGP_GetLayerName", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      CopyName(layer->name, layer_nameZ0);
      CopyName(layer->source ? layer->source->id : "", source_nameZ0);
    }
    return call.Done(err, {{"layer", layer ? layer->id : 0}});
  });
}

A_Err GetLayerID(AEGP_LayerH layerH, AEGP_LayerIDVal* idP) noexcept {
  return Serve(kSite, "AEGP_GetLayerID", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(idP) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *idP = layer->id;
    return call.Done(err, {{"layer", layer ? layer->id : 0}});
  });
}

A_Err GetLayerOffset(AEGP_LayerH layerH, A_Time* offsetPT) noexcept {
  return Serve(kSite, "AEGP_GetLayerOffset", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(offsetPT) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *offsetPT = layer->offset;
    return call.Done(err, {{"layer", layer ? layer->id : 0}, {"offset", err ? json(nullptr) : TimeArg(layer->offset)}});
  });
}

// Both directions of time conversion: `convert` maps the given time.
A_Err ConvertTime(const char* fn, A_Time (*convert)(const Layer&, const A_Time&), AEGP_LayerH layerH,
                  const A_Time* inP, A_Time* outP) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer && inP && outP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *outP = convert(*layer, *inP);
    return call.Done(err, {{"layer", layer ? layer->id : 0},
           {"time", inP ? TimeArg(*inP) : json(nullptr)},
           {"converted", err ? json(nullptr) : TimeArg(*outP)}});
  });
}

A_Err ConvertCompToLayerTime(AEGP_LayerH layerH, const A_Time* comp_timeP, A_Time* layer_timeP) noexcept {
  return ConvertTime("AEGP_ConvertCompToLayerTime", CompToLayerTime, layerH, comp_timeP, layer_timeP);
}

A_Err ConvertLayerToCompTime(AEGP_LayerH layerH, const A_Time* layer_timeP, A_Time* comp_timeP) noexcept {
  return ConvertTime("AEGP_ConvertLayerToCompTime", LayerToCompTime, layerH, layer_timeP, comp_timeP);
}

const AEGP_LayerSuite5 kTable = {GetCompNumLayers, GetCompLayerByIndex, GetLayerIndex,
                                 GetLayerParentComp, GetLayerName,        GetLayerID,
                                 GetLayerOffset,    ConvertCompToLayerTime, ConvertLayerToCompTime};

} // namespace

void RegisterLayerSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost

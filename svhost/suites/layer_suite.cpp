// "AEGP Layer Suite" 5: a composition's layers, a layer's place, names and
// offset, and conversion between composition and layer time.
#include <cstring>

#include "aegp_common.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPLayerSuite;
constexpr int kVersion = kAEGPLayerSuiteVersion5;

void Trace(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, err);
}

// PF_Err_NONE when the caller gave somewhere to write the answer.
A_Err RequireOut(const void* out) { return out ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM; }

A_Err GetCompNumLayers(AEGP_CompH compH, A_long* num_layersPL) {
  Comp* comp = CompOf(*CurrentHost(), compH, "AEGP_GetCompNumLayers");
  A_Err err = comp ? RequireOut(num_layersPL) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *num_layersPL = A_long(comp->layers.size());
  Trace("AEGP_GetCompNumLayers", {{"comp", comp ? json(comp->id) : json(nullptr)}}, err);
  return err;
}

A_Err GetCompLayerByIndex(AEGP_CompH compH, A_long index, AEGP_LayerH* layerPH) {
  Comp* comp = CompOf(*CurrentHost(), compH, "AEGP_GetCompLayerByIndex");
  A_Err err = comp ? RequireOut(layerPH) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && (index < 0 || size_t(index) >= comp->layers.size())) err = PF_Err_INVALID_INDEX;
  if (layerPH) *layerPH = err ? nullptr : LayerHandle(comp->layers[size_t(index)].get());
  Trace("AEGP_GetCompLayerByIndex", {{"index", index}}, err);
  return err;
}

A_Err GetLayerIndex(AEGP_LayerH layerH, A_long* indexPL) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerIndex");
  A_Err err = layer ? RequireOut(indexPL) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    const auto& layers = layer->comp->layers;
    for (size_t i = 0; i < layers.size(); ++i)
      if (layers[i].get() == layer) *indexPL = A_long(i);
  }
  Trace("AEGP_GetLayerIndex", {{"layer", layer ? layer->id : 0}}, err);
  return err;
}

A_Err GetLayerParentComp(AEGP_LayerH layerH, AEGP_CompH* compPH) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerParentComp");
  A_Err err = layer ? RequireOut(compPH) : PF_Err_BAD_CALLBACK_PARAM;
  if (compPH) *compPH = err ? nullptr : CompHandle(layer->comp);
  Trace("AEGP_GetLayerParentComp",
        {{"layer", layer ? layer->id : 0}, {"comp", err ? json(nullptr) : json(layer->comp->id)}}, err);
  return err;
}

// Copies a name, cut to fit the host's name size.
void CopyName(const std::string& name, A_char* out) {
  if (!out) return;
  const size_t n = std::min(name.size(), size_t(AEGP_MAX_LAYER_NAME_SIZE - 1));
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
}

A_Err GetLayerName(AEGP_LayerH layerH, A_char* layer_nameZ0, A_char* source_nameZ0) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerName");
  A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    CopyName(layer->name, layer_nameZ0);
    CopyName(layer->source ? layer->source->id : "", source_nameZ0);
  }
  Trace("AEGP_GetLayerName", {{"layer", layer ? layer->id : 0}}, err);
  return err;
}

A_Err GetLayerID(AEGP_LayerH layerH, AEGP_LayerIDVal* idP) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerID");
  A_Err err = layer ? RequireOut(idP) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *idP = layer->id;
  Trace("AEGP_GetLayerID", {{"layer", layer ? layer->id : 0}}, err);
  return err;
}

A_Err GetLayerOffset(AEGP_LayerH layerH, A_Time* offsetPT) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerOffset");
  A_Err err = layer ? RequireOut(offsetPT) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *offsetPT = layer->offset;
  Trace("AEGP_GetLayerOffset", {{"layer", layer ? layer->id : 0}, {"offset", err ? json(nullptr) : TimeArg(layer->offset)}},
        err);
  return err;
}

// Both directions of time conversion: `convert` maps the given time.
A_Err ConvertTime(const char* fn, A_Time (*convert)(const Layer&, const A_Time&), AEGP_LayerH layerH,
                  const A_Time* inP, A_Time* outP) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, fn);
  A_Err err = layer && inP && outP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *outP = convert(*layer, *inP);
  Trace(fn,
        {{"layer", layer ? layer->id : 0},
         {"time", inP ? TimeArg(*inP) : json(nullptr)},
         {"converted", err ? json(nullptr) : TimeArg(*outP)}},
        err);
  return err;
}

A_Err ConvertCompToLayerTime(AEGP_LayerH layerH, const A_Time* comp_timeP, A_Time* layer_timeP) {
  return ConvertTime("AEGP_ConvertCompToLayerTime", CompToLayerTime, layerH, comp_timeP, layer_timeP);
}

A_Err ConvertLayerToCompTime(AEGP_LayerH layerH, const A_Time* layer_timeP, A_Time* comp_timeP) {
  return ConvertTime("AEGP_ConvertLayerToCompTime", LayerToCompTime, layerH, layer_timeP, comp_timeP);
}

const AEGP_LayerSuite5 kTable = {GetCompNumLayers, GetCompLayerByIndex, GetLayerIndex,
                                 GetLayerParentComp, GetLayerName,        GetLayerID,
                                 GetLayerOffset,    ConvertCompToLayerTime, ConvertLayerToCompTime};

} // namespace

void RegisterLayerSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost

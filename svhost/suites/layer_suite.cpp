// "AEGP Layer Suite" 5, 8 and 10: a composition's layers, a layer's place,
// names, flags, offset and parent, the active layer, conversion between
// composition and layer time, and the layer edits effects make (order,
// parent, delete, duplicate). Each call is traced under the version of the
// table it was reached through.
#include <algorithm>
#include <cstring>

#include "aegp_common.h"
#include "project/layer_ops.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPLayerSuite;

template <int V>
void Trace(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, V, fn, args, err);
}

// PF_Err_NONE when the caller gave somewhere to write the answer.
A_Err RequireOut(const void* out) { return out ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM; }

json IdArg(const Layer* layer) { return layer ? json(layer->id) : json(nullptr); }

template <int V>
A_Err GetCompNumLayers(AEGP_CompH compH, A_long* num_layersPL) {
  Comp* comp = CompOf(*CurrentHost(), compH, "AEGP_GetCompNumLayers");
  A_Err err = comp ? RequireOut(num_layersPL) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *num_layersPL = A_long(comp->layers.size());
  Trace<V>("AEGP_GetCompNumLayers", {{"comp", comp ? json(comp->id) : json(nullptr)}}, err);
  return err;
}

template <int V>
A_Err GetCompLayerByIndex(AEGP_CompH compH, A_long index, AEGP_LayerH* layerPH) {
  Comp* comp = CompOf(*CurrentHost(), compH, "AEGP_GetCompLayerByIndex");
  A_Err err = comp ? RequireOut(layerPH) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && (index < 0 || size_t(index) >= comp->layers.size())) err = PF_Err_INVALID_INDEX;
  if (layerPH) *layerPH = err ? nullptr : LayerHandle(comp->layers[size_t(index)].get());
  Trace<V>("AEGP_GetCompLayerByIndex", {{"index", index}, {"layer", err ? json(nullptr) : json(comp->layers[size_t(index)]->id)}}, err);
  return err;
}

template <int V>
A_Err GetActiveLayer(AEGP_LayerH* layerPH) {
  Layer* active = CurrentHost()->project().activeLayer;
  const A_Err err = RequireOut(layerPH);
  if (layerPH) *layerPH = active ? LayerHandle(active) : nullptr;
  Trace<V>("AEGP_GetActiveLayer", {{"layer", IdArg(active)}}, err);
  return err;
}

template <int V>
A_Err GetLayerIndex(AEGP_LayerH layerH, A_long* indexPL) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerIndex");
  A_Err err = layer ? RequireOut(indexPL) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *indexPL = A_long(LayerIndex(*layer));
  Trace<V>("AEGP_GetLayerIndex", {{"layer", IdArg(layer)}, {"index", err ? json(nullptr) : json(*indexPL)}}, err);
  return err;
}

template <int V>
A_Err GetLayerSourceItem(AEGP_LayerH layerH, AEGP_ItemH* itemPH) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerSourceItem");
  A_Err err = layer ? RequireOut(itemPH) : PF_Err_BAD_CALLBACK_PARAM;
  if (itemPH) *itemPH = err ? nullptr : ItemHandle(layer->source);
  Trace<V>("AEGP_GetLayerSourceItem",
           {{"layer", IdArg(layer)}, {"item", err || !layer->source ? json(nullptr) : json(layer->source->id)}}, err);
  return err;
}

template <int V>
A_Err GetLayerParentComp(AEGP_LayerH layerH, AEGP_CompH* compPH) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerParentComp");
  A_Err err = layer ? RequireOut(compPH) : PF_Err_BAD_CALLBACK_PARAM;
  if (compPH) *compPH = err ? nullptr : CompHandle(layer->comp);
  Trace<V>("AEGP_GetLayerParentComp", {{"layer", IdArg(layer)}, {"comp", err ? json(nullptr) : json(layer->comp->id)}},
           err);
  return err;
}

// Copies a name, cut to fit the host's name size.
void CopyName(const std::string& name, A_char* out) {
  if (!out) return;
  const size_t n = std::min(name.size(), size_t(AEGP_MAX_LAYER_NAME_SIZE - 1));
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
}

template <int V>
A_Err GetLayerName(AEGP_LayerH layerH, A_char* layer_nameZ0, A_char* source_nameZ0) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerName");
  A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    CopyName(layer->name, layer_nameZ0);
    CopyName(layer->source ? layer->source->id : "", source_nameZ0);
  }
  Trace<V>("AEGP_GetLayerName", {{"layer", IdArg(layer)}}, err);
  return err;
}

template <int V>
A_Err SetLayerName(AEGP_LayerH layerH, const A_char* nameZ) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_SetLayerName");
  const A_Err err = layer && nameZ ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) layer->name = nameZ;
  Trace<V>("AEGP_SetLayerName", {{"layer", IdArg(layer)}, {"name", nameZ ? json(std::string(nameZ)) : json(nullptr)}},
           err);
  return err;
}

// The model's switches and the host's flag bits, one for one.
struct FlagBit {
  AEGP_LayerFlags bit;
  bool LayerFlags::*field;
};
constexpr FlagBit kFlagBits[] = {{AEGP_LayerFlag_VIDEO_ACTIVE, &LayerFlags::video},
                                 {AEGP_LayerFlag_AUDIO_ACTIVE, &LayerFlags::audio},
                                 {AEGP_LayerFlag_SHY, &LayerFlags::shy},
                                 {AEGP_LayerFlag_LAYER_IS_3D, &LayerFlags::threeD},
                                 {AEGP_LayerFlag_NULL_LAYER, &LayerFlags::null}};

template <int V>
A_Err GetLayerFlags(AEGP_LayerH layerH, AEGP_LayerFlags* flagsP) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerFlags");
  A_Err err = layer ? RequireOut(flagsP) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    *flagsP = 0;
    for (const FlagBit& f : kFlagBits)
      if (layer->flags.*f.field) *flagsP |= f.bit;
  }
  Trace<V>("AEGP_GetLayerFlags", {{"layer", IdArg(layer)}, {"flags", err ? json(nullptr) : json(*flagsP)}}, err);
  return err;
}

// One switch at a time; the null switch is the layer's nature, not a setting.
template <int V>
A_Err SetLayerFlag(AEGP_LayerH layerH, AEGP_LayerFlags flag, A_Boolean value) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_SetLayerFlag");
  A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  const FlagBit* which = nullptr;
  for (const FlagBit& f : kFlagBits)
    if (f.bit == flag && flag != AEGP_LayerFlag_NULL_LAYER) which = &f;
  if (!err && !which) err = PF_Err_BAD_CALLBACK_PARAM;
  if (!err) layer->flags.*which->field = value != 0;
  Trace<V>("AEGP_SetLayerFlag", {{"layer", IdArg(layer)}, {"flag", flag}, {"value", bool(value)}}, err);
  return err;
}

template <int V>
A_Err GetLayerID(AEGP_LayerH layerH, AEGP_LayerIDVal* idP) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerID");
  A_Err err = layer ? RequireOut(idP) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *idP = layer->id;
  Trace<V>("AEGP_GetLayerID", {{"layer", IdArg(layer)}}, err);
  return err;
}

template <int V>
A_Err GetLayerOffset(AEGP_LayerH layerH, A_Time* offsetPT) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerOffset");
  A_Err err = layer ? RequireOut(offsetPT) : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *offsetPT = layer->offset;
  Trace<V>("AEGP_GetLayerOffset", {{"layer", IdArg(layer)}, {"offset", err ? json(nullptr) : TimeArg(layer->offset)}},
           err);
  return err;
}

template <int V>
A_Err SetLayerOffset(AEGP_LayerH layerH, const A_Time* offsetPT) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_SetLayerOffset");
  const A_Err err = layer && offsetPT && offsetPT->scale ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) layer->offset = *offsetPT;
  Trace<V>("AEGP_SetLayerOffset", {{"layer", IdArg(layer)}, {"offset", offsetPT ? TimeArg(*offsetPT) : json(nullptr)}},
           err);
  return err;
}

template <int V>
A_Err ReorderLayer(AEGP_LayerH layerH, A_long index) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_ReorderLayer");
  A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && !svhost::ReorderLayer(*layer, index)) err = PF_Err_INVALID_INDEX;
  Trace<V>("AEGP_ReorderLayer", {{"layer", IdArg(layer)}, {"index", index}}, err);
  return err;
}

template <int V>
A_Err GetLayerParent(AEGP_LayerH layerH, AEGP_LayerH* parentPH) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, "AEGP_GetLayerParent");
  A_Err err = layer ? RequireOut(parentPH) : PF_Err_BAD_CALLBACK_PARAM;
  if (parentPH) *parentPH = err || !layer->parent ? nullptr : LayerHandle(layer->parent);
  Trace<V>("AEGP_GetLayerParent", {{"layer", IdArg(layer)}, {"parent", err ? json(nullptr) : IdArg(layer->parent)}},
           err);
  return err;
}

template <int V>
A_Err SetLayerParent(AEGP_LayerH layerH, AEGP_LayerH parentH0) {
  Host& host = *CurrentHost();
  Layer* layer = LayerOf(host, layerH, "AEGP_SetLayerParent");
  Layer* parent = parentH0 ? LayerOf(host, parentH0, "AEGP_SetLayerParent") : nullptr;
  A_Err err = layer && (parent || !parentH0) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    const std::string problem = ParentProblem(*layer, parent);
    if (!problem.empty()) {
      host.Warn("AEGP_SetLayerParent: " + problem);
      err = PF_Err_BAD_CALLBACK_PARAM;
    }
  }
  if (!err) layer->parent = parent;
  Trace<V>("AEGP_SetLayerParent", {{"layer", IdArg(layer)}, {"parent", IdArg(parent)}}, err);
  return err;
}

template <int V>
A_Err DeleteLayer(AEGP_LayerH layerH) {
  Host& host = *CurrentHost();
  Layer* layer = LayerOf(host, layerH, "AEGP_DeleteLayer");
  const A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  const json args = {{"layer", IdArg(layer)}};
  if (!err) host.DeleteLayer(*layer);
  Trace<V>("AEGP_DeleteLayer", args, err);
  return err;
}

template <int V>
A_Err DuplicateLayer(AEGP_LayerH layerH, AEGP_LayerH* duplicatePH) {
  Host& host = *CurrentHost();
  Layer* layer = LayerOf(host, layerH, "AEGP_DuplicateLayer");
  A_Err err = layer ? RequireOut(duplicatePH) : PF_Err_BAD_CALLBACK_PARAM;
  Layer* copy = err ? nullptr : host.DuplicateLayer(*layer);
  if (duplicatePH) *duplicatePH = copy ? LayerHandle(copy) : nullptr;
  Trace<V>("AEGP_DuplicateLayer", {{"layer", IdArg(layer)}, {"duplicate", IdArg(copy)}}, err);
  return err;
}

// Both directions of time conversion: `convert` maps the given time.
template <int V>
A_Err ConvertTime(const char* fn, A_Time (*convert)(const Layer&, const A_Time&), AEGP_LayerH layerH,
                  const A_Time* inP, A_Time* outP) {
  Layer* layer = LayerOf(*CurrentHost(), layerH, fn);
  A_Err err = layer && inP && outP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *outP = convert(*layer, *inP);
  Trace<V>(fn,
           {{"layer", IdArg(layer)},
            {"time", inP ? TimeArg(*inP) : json(nullptr)},
            {"converted", err ? json(nullptr) : TimeArg(*outP)}},
           err);
  return err;
}

A_Err ConvertCompToLayerTime(AEGP_LayerH layerH, const A_Time* comp_timeP, A_Time* layer_timeP) {
  return ConvertTime<kAEGPLayerSuiteVersion5>("AEGP_ConvertCompToLayerTime", CompToLayerTime, layerH, comp_timeP,
                                              layer_timeP);
}

A_Err ConvertLayerToCompTime(AEGP_LayerH layerH, const A_Time* layer_timeP, A_Time* comp_timeP) {
  return ConvertTime<kAEGPLayerSuiteVersion5>("AEGP_ConvertLayerToCompTime", LayerToCompTime, layerH, layer_timeP,
                                              comp_timeP);
}

constexpr int V5 = kAEGPLayerSuiteVersion5;
const AEGP_LayerSuite5 kTable5 = {GetCompNumLayers<V5>, GetCompLayerByIndex<V5>, GetLayerIndex<V5>,
                                  GetLayerParentComp<V5>, GetLayerName<V5>,      GetLayerID<V5>,
                                  GetLayerOffset<V5>,    ConvertCompToLayerTime, ConvertLayerToCompTime};

template <int V>
constexpr AEGP_LayerSuite8 Table8() {
  return AEGP_LayerSuite8{GetCompNumLayers<V>, GetCompLayerByIndex<V>, GetActiveLayer<V>,  GetLayerIndex<V>,
                          GetLayerSourceItem<V>, GetLayerParentComp<V>, GetLayerName<V>,  SetLayerName<V>,
                          GetLayerFlags<V>,    SetLayerFlag<V>,        GetLayerID<V>,      GetLayerOffset<V>,
                          SetLayerOffset<V>,   ReorderLayer<V>,        GetLayerParent<V>,  SetLayerParent<V>,
                          DeleteLayer<V>};
}

const AEGP_LayerSuite8 kTable8 = Table8<kAEGPLayerSuiteVersion8>();
const AEGP_LayerSuite10 kTable10 = {Table8<kAEGPLayerSuiteVersion10>(), DuplicateLayer<kAEGPLayerSuiteVersion10>};

} // namespace

void RegisterLayerSuite(SuiteRegistry& registry) {
  registry.Add(kSuite, kAEGPLayerSuiteVersion5, &kTable5);
  registry.Add(kSuite, kAEGPLayerSuiteVersion8, &kTable8);
  registry.Add(kSuite, kAEGPLayerSuiteVersion10, &kTable10);
}

} // namespace svhost

// "AEGP Comp Suite" 4: a composition's frame rate and work area; version 9:
// new null layers and the composition's selection.
#include "aegp_common.h"
#include "project/layer_ops.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPCompSuite;
constexpr int kVersion = kAEGPCompSuiteVersion4;

json ValueArg(A_FpLong v) { return v; }
json ValueArg(const A_Time& t) { return TimeArg(t); }

// Answers one value of a composition: `read` gives it from the model.
template <typename T>
A_Err ReadComp(const char* fn, AEGP_CompH compH, T* out, T (*read)(const Comp&)) {
  Host& host = *CurrentHost();
  Comp* comp = CompOf(host, compH, fn);
  A_Err err = comp && out ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) *out = read(*comp);
  host.TraceCall("suite", kSuite, kVersion, fn,
                 {{"comp", comp ? json(comp->id) : json(nullptr)}, {"value", err ? json(nullptr) : ValueArg(*out)}},
                 err);
  return err;
}

A_FpLong FrameRate(const Comp& c) { return c.rate.PerSecond(); }
A_Time FrameDuration(const Comp& c) { return A_Time{A_long(c.rate.den), A_u_long(c.rate.num)}; }
A_Time WorkAreaStart(const Comp& c) { return c.workAreaStart; }
A_Time WorkAreaDuration(const Comp& c) { return c.workAreaDuration; }

A_Err GetCompFramerate(AEGP_CompH compH, A_FpLong* fpsPF) {
  return ReadComp("AEGP_GetCompFramerate", compH, fpsPF, FrameRate);
}

A_Err GetCompFrameDuration(AEGP_CompH compH, A_Time* timeP) {
  return ReadComp("AEGP_GetCompFrameDuration", compH, timeP, FrameDuration);
}

A_Err GetCompWorkAreaStart(AEGP_CompH compH, A_Time* startPT) {
  return ReadComp("AEGP_GetCompWorkAreaStart", compH, startPT, WorkAreaStart);
}

A_Err GetCompWorkAreaDuration(AEGP_CompH compH, A_Time* durationPT) {
  return ReadComp("AEGP_GetCompWorkAreaDuration", compH, durationPT, WorkAreaDuration);
}

// Work area times are kept in the composition's scale, as the host keeps them.
A_Err SetCompWorkAreaStartAndDuration(AEGP_CompH compH, const A_Time* startPT, const A_Time* durationPT) {
  Host& host = *CurrentHost();
  Comp* comp = CompOf(host, compH, "AEGP_SetCompWorkAreaStartAndDuration");
  A_Err err = comp && startPT && durationPT && startPT->scale && durationPT->scale ? PF_Err_NONE
                                                                                   : PF_Err_BAD_CALLBACK_PARAM;
  if (!err && durationPT->value <= 0) err = PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    const A_u_long scale = A_u_long(comp->rate.num);
    comp->workAreaStart = Rescale(*startPT, scale);
    comp->workAreaDuration = Rescale(*durationPT, scale);
  }
  host.TraceCall("suite", kSuite, kVersion, "AEGP_SetCompWorkAreaStartAndDuration",
                 {{"comp", comp ? json(comp->id) : json(nullptr)},
                  {"start", startPT ? TimeArg(*startPT) : json(nullptr)},
                  {"duration", durationPT ? TimeArg(*durationPT) : json(nullptr)}},
                 err);
  return err;
}

const AEGP_CompSuite4 kTable = {GetCompFramerate, GetCompFrameDuration, GetCompWorkAreaStart,
                                GetCompWorkAreaDuration, SetCompWorkAreaStartAndDuration};

constexpr int kVersion9 = kAEGPCompSuiteVersion9;

void Trace9(const char* fn, const json& args, A_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion9, fn, args, err);
}

// The duration of a new null is the composition's (the model keeps none per layer).
A_Err CreateNullInComp(const A_char* nameZ, AEGP_CompH compH, const A_Time* /*durationPT0*/, AEGP_LayerH* layerPH) {
  Host& host = *CurrentHost();
  Comp* comp = CompOf(host, compH, "AEGP_CreateNullInComp");
  const A_Err err = comp && nameZ && layerPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  Layer* layer = err ? nullptr : CreateNullLayer(host.project(), *comp, nameZ);
  if (layerPH) *layerPH = layer ? LayerHandle(layer) : nullptr;
  Trace9("AEGP_CreateNullInComp",
         {{"comp", comp ? json(comp->id) : json(nullptr)},
          {"name", nameZ ? json(std::string(nameZ)) : json(nullptr)},
          {"layer", layer ? json(layer->id) : json(nullptr)}},
         err);
  return err;
}

json LayerIds(const std::vector<Layer*>& layers) {
  json ids = json::array();
  for (const Layer* l : layers) ids.push_back(l->id);
  return ids;
}

A_Err GetNewCollectionFromCompSelection(AEGP_PluginID plugin_id, AEGP_CompH compH, AEGP_Collection2H* collectionPH) {
  Host& host = *CurrentHost();
  Comp* comp = CompOf(host, compH, "AEGP_GetNewCollectionFromCompSelection");
  const A_Err err = comp && collectionPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  AEGP_Collection2H handle = nullptr;
  if (!err) {
    auto collection = std::make_unique<CollectionObject>();
    collection->layers = comp->selection;
    handle = NewHostObject<AEGP_Collection2H>(host, std::move(collection), kCollectionHandle);
  }
  if (collectionPH) *collectionPH = handle;
  Trace9("AEGP_GetNewCollectionFromCompSelection",
         {{"pluginId", plugin_id},
          {"comp", comp ? json(comp->id) : json(nullptr)},
          {"layers", comp ? LayerIds(comp->selection) : json(nullptr)},
          {"collection", HandleArg(handle)}},
         err);
  return err;
}

// Layers deleted since the collection was made are left out of the selection.
A_Err SetSelection(AEGP_CompH compH, AEGP_Collection2H collectionH) {
  Host& host = *CurrentHost();
  Comp* comp = CompOf(host, compH, "AEGP_SetSelection");
  auto* collection = host.objects().Get<CollectionObject>(collectionH, kCollectionHandle, "AEGP_SetSelection");
  A_Err err = comp && collection ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) {
    comp->selection.clear();
    for (Layer* l : collection->layers)
      if (IsLiveLayer(host.project(), l) && l->comp == comp) comp->selection.push_back(l);
  }
  Trace9("AEGP_SetSelection",
         {{"comp", comp ? json(comp->id) : json(nullptr)}, {"layers", err ? json(nullptr) : LayerIds(comp->selection)}},
         err);
  return err;
}

const AEGP_CompSuite9 kTable9 = {CreateNullInComp, GetNewCollectionFromCompSelection, SetSelection};

} // namespace

void RegisterCompSuite(SuiteRegistry& registry) {
  registry.Add(kSuite, kVersion, &kTable);
  registry.Add(kSuite, kVersion9, &kTable9);
}

} // namespace svhost

// "AEGP Comp Suite" 4: a composition's frame rate and work area; version 9:
// new null layers and the composition's selection.
#include "aegp_common.h"
#include "project/layer_ops.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kAEGPCompSuite;
constexpr int kVersion = kAEGPCompSuiteVersion4;
// Version 4 calls are traced under this site; the version 9 functions below use kSite9.
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// These overloads let ReadComp trace either kind of value it reads.
json ValueArg(A_FpLong v) { return v; }
json ValueArg(const A_Time& t) { return TimeArg(t); }

// Answers one value of a composition: `read` gives it from the model.
template <typename T>
A_Err ReadComp(const char* fn, AEGP_CompH compH, T* out, T (*read)(const Comp&)) noexcept {
  // Shared by the four getters: looks up the composition, writes read's result only when both it
  // and the output exist, and traces null for a failed value.
  return Serve(kSite, fn, [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    A_Err err = comp && out ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *out = read(*comp);
    return call.Done(
        err, {{"comp", comp ? json(comp->id) : json(nullptr)}, {"value", err ? json(nullptr) : ValueArg(*out)}});
  });
}

A_FpLong FrameRate(const Comp& c) { return c.rate.PerSecond(); }
// Inverts the rate's fraction: a rate of 30000/1001 gives a frame of 1001 units in scale 30000.
A_Time FrameDuration(const Comp& c) { return A_Time{A_long(c.rate.den), A_u_long(c.rate.num)}; }
A_Time WorkAreaStart(const Comp& c) { return c.workAreaStart; }
A_Time WorkAreaDuration(const Comp& c) { return c.workAreaDuration; }

A_Err SV_CALLCONV GetCompFramerate(AEGP_CompH compH, A_FpLong* fpsPF) noexcept {
  return ReadComp("AEGP_GetCompFramerate", compH, fpsPF, FrameRate);
}

A_Err SV_CALLCONV GetCompFrameDuration(AEGP_CompH compH, A_Time* timeP) noexcept {
  return ReadComp("AEGP_GetCompFrameDuration", compH, timeP, FrameDuration);
}

A_Err SV_CALLCONV GetCompWorkAreaStart(AEGP_CompH compH, A_Time* startPT) noexcept {
  return ReadComp("AEGP_GetCompWorkAreaStart", compH, startPT, WorkAreaStart);
}

A_Err SV_CALLCONV GetCompWorkAreaDuration(AEGP_CompH compH, A_Time* durationPT) noexcept {
  return ReadComp("AEGP_GetCompWorkAreaDuration", compH, durationPT, WorkAreaDuration);
}

// Work area times are kept in the composition's scale, as the host keeps them.
A_Err SV_CALLCONV SetCompWorkAreaStartAndDuration(AEGP_CompH compH, const A_Time* startPT,
                                                  const A_Time* durationPT) noexcept {
  return Serve(kSite, "AEGP_SetCompWorkAreaStartAndDuration", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    // A zero scale in either time is refused before Rescale sees it.
    A_Err err =
        comp && startPT && durationPT && startPT->scale && durationPT->scale ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // The duration must be positive; the start may be any value, negative included.
    if (!err && durationPT->value <= 0) err = PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // Both times are stored in the scale of the rate's numerator: at 24/1, a start of 1/2
      // becomes 12/24.
      const A_u_long scale = A_u_long(comp->rate.num);
      comp->workAreaStart = Rescale(*startPT, scale);
      comp->workAreaDuration = Rescale(*durationPT, scale);
    }
    // The trace records the times as given, not as stored.
    return call.Done(err, {{"comp", comp ? json(comp->id) : json(nullptr)},
                           {"start", startPT ? TimeArg(*startPT) : json(nullptr)},
                           {"duration", durationPT ? TimeArg(*durationPT) : json(nullptr)}});
  });
}

// Slot order follows AEGP_CompSuite4's fields.
const AEGP_CompSuite4 kTable = {GetCompFramerate, GetCompFrameDuration, GetCompWorkAreaStart, GetCompWorkAreaDuration,
                                SetCompWorkAreaStartAndDuration};

// Version 9 calls share the suite name but are traced under their own version.
constexpr int kVersion9 = kAEGPCompSuiteVersion9;
constexpr CallSite kSite9 = SuiteSite(kSuite, kVersion9);

// The duration of a new null is the composition's (the model keeps none per layer).
A_Err SV_CALLCONV CreateNullInComp(const A_char* nameZ, AEGP_CompH compH, const A_Time* /*durationPT0*/,
                                   AEGP_LayerH* layerPH) noexcept {
  return Serve(kSite9, "AEGP_CreateNullInComp", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    // On failure no layer is made, and *layerPH is set to null when it can be written.
    const A_Err err = comp && nameZ && layerPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    Layer* layer = err ? nullptr : CreateNullLayer(call.host().project(), *comp, nameZ);
    if (layerPH) *layerPH = layer ? LayerHandle(layer) : nullptr;
    return call.Done(err, {{"comp", comp ? json(comp->id) : json(nullptr)},
                           {"name", nameZ ? json(std::string(nameZ)) : json(nullptr)},
                           {"layer", layer ? json(layer->id) : json(nullptr)}});
  });
}

// The layers' ids in order, for the trace.
json LayerIds(const std::vector<Layer*>& layers) {
  json ids = json::array();
  for (const Layer* l : layers) ids.push_back(l->id);
  return ids;
}

A_Err SV_CALLCONV GetNewCollectionFromCompSelection(AEGP_PluginID plugin_id, AEGP_CompH compH,
                                                    AEGP_Collection2H* collectionPH) noexcept {
  return Serve(kSite9, "AEGP_GetNewCollectionFromCompSelection", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    const A_Err err = comp && collectionPH ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    AEGP_Collection2H handle = nullptr;
    if (!err) {
      // The collection copies the selection's pointers as they are now, so later changes to the
      // selection do not reach it; the caller disposes of it through the collection suite.
      auto collection = std::make_unique<CollectionObject>();
      collection->layers = comp->selection;
      // NewHostObject registers the object for the command being handled and returns its handle.
      handle = NewHostObject<AEGP_Collection2H>(call.host(), std::move(collection), kCollectionHandle);
    }
    // collectionPH gets null when the call is refused.
    if (collectionPH) *collectionPH = handle;
    // plugin_id is only traced, never checked.
    return call.Done(err, {{"pluginId", plugin_id},
                           {"comp", comp ? json(comp->id) : json(nullptr)},
                           {"layers", comp ? LayerIds(comp->selection) : json(nullptr)},
                           {"collection", HandleArg(handle)}});
  });
}

// Layers deleted since the collection was made are left out of the selection.
A_Err SV_CALLCONV SetSelection(AEGP_CompH compH, AEGP_Collection2H collectionH) noexcept {
  return Serve(kSite9, "AEGP_SetSelection", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    auto* collection = call.Object<CollectionObject>(collectionH, kCollectionHandle);
    A_Err err = comp && collection ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // The selection is cleared first, so it is replaced rather than added to.
      comp->selection.clear();
      // Only layers still in the project and in this composition are kept, so a collection made
      // from another composition's selection adds nothing here.
      for (Layer* l : collection->layers)
        if (IsLiveLayer(call.host().project(), l) && l->comp == comp) comp->selection.push_back(l);
    }
    // A refused call traces null layers; otherwise the trace shows the selection as set.
    return call.Done(err, {{"comp", comp ? json(comp->id) : json(nullptr)},
                           {"layers", err ? json(nullptr) : LayerIds(comp->selection)}});
  });
}

// Slot order follows AEGP_CompSuite9's fields.
const AEGP_CompSuite9 kTable9 = {CreateNullInComp, GetNewCollectionFromCompSelection, SetSelection};

} // namespace

void RegisterCompSuite(SuiteRegistry& registry) {
  // Both versions are registered under the same suite name, each with its own table.
  registry.Add(kSuite, kVersion, &kTable);
  registry.Add(kSuite, kVersion9, &kTable9);
}

} // namespace svhost

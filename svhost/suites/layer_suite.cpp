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
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// kSite is a variable template, so each version gets its own call site and a call is traced under
// the version of the table it came through.
constexpr const char* kSuite = kAEGPLayerSuite;
template <int V>
constexpr CallSite kSite = SuiteSite(kSuite, V);

// PF_Err_NONE when the caller gave somewhere to write the answer.
A_Err RequireOut(const void* out) noexcept { return out ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM; }

// A null layer is traced as JSON null, so failed lookups still log.
json IdArg(const Layer* layer) { return layer ? json(layer->id) : json(nullptr); }

template <int V>
A_Err SV_CALLCONV GetCompNumLayers(AEGP_CompH compH, A_long* num_layersPL) noexcept {
  return Serve(kSite<V>, "AEGP_GetCompNumLayers", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    // A bad comp is reported ahead of a missing out-pointer.
    A_Err err = comp ? RequireOut(num_layersPL) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *num_layersPL = A_long(comp->layers.size());
    return call.Done(err, {{"comp", comp ? json(comp->id) : json(nullptr)}});
  });
}

template <int V>
A_Err SV_CALLCONV GetCompLayerByIndex(AEGP_CompH compH, A_long index, AEGP_LayerH* layerPH) noexcept {
  return Serve(kSite<V>, "AEGP_GetCompLayerByIndex", [&](HostCall& call) -> A_Err {
    Comp* comp = CompOf(call, compH);
    A_Err err = comp ? RequireOut(layerPH) : PF_Err_BAD_CALLBACK_PARAM;
    // The index is 0-based into comp->layers. With three layers, 0 to 2 are accepted and 3 gives
    // INVALID_INDEX.
    if (!err && (index < 0 || size_t(index) >= comp->layers.size())) err = PF_Err_INVALID_INDEX;
    // Written whenever the caller gave a pointer: null on any error.
    if (layerPH) *layerPH = err ? nullptr : LayerHandle(comp->layers[size_t(index)].get());
    return call.Done(err, {{"index", index}, {"layer", err ? json(nullptr) : json(comp->layers[size_t(index)]->id)}});
  });
}

template <int V>
A_Err SV_CALLCONV GetActiveLayer(AEGP_LayerH* layerPH) noexcept {
  return Serve(kSite<V>, "AEGP_GetActiveLayer", [&](HostCall& call) -> A_Err {
    // Having no active layer is not an error: the handle written is null and the call succeeds.
    Layer* active = call.host().project().activeLayer;
    const A_Err err = RequireOut(layerPH);
    if (layerPH) *layerPH = active ? LayerHandle(active) : nullptr;
    return call.Done(err, {{"layer", IdArg(active)}});
  });
}

template <int V>
A_Err SV_CALLCONV GetLayerIndex(AEGP_LayerH layerH, A_long* indexPL) noexcept {
  return Serve(kSite<V>, "AEGP_GetLayerIndex", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(indexPL) : PF_Err_BAD_CALLBACK_PARAM;
    // LayerIndex works out the layer's place in its comp.
    if (!err) *indexPL = A_long(LayerIndex(*layer));
    return call.Done(err, {{"layer", IdArg(layer)}, {"index", err ? json(nullptr) : json(*indexPL)}});
  });
}

template <int V>
A_Err SV_CALLCONV GetLayerSourceItem(AEGP_LayerH layerH, AEGP_ItemH* itemPH) noexcept {
  return Serve(kSite<V>, "AEGP_GetLayerSourceItem", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(itemPH) : PF_Err_BAD_CALLBACK_PARAM;
    // On error the caller gets a null item handle; a layer's missing source is traced as null.
    if (itemPH) *itemPH = err ? nullptr : ItemHandle(layer->source);
    return call.Done(
        err, {{"layer", IdArg(layer)}, {"item", err || !layer->source ? json(nullptr) : json(layer->source->id)}});
  });
}

template <int V>
A_Err SV_CALLCONV GetLayerParentComp(AEGP_LayerH layerH, AEGP_CompH* compPH) noexcept {
  return Serve(kSite<V>, "AEGP_GetLayerParentComp", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(compPH) : PF_Err_BAD_CALLBACK_PARAM;
    // The handle is written whenever a pointer was given: null on error.
    if (compPH) *compPH = err ? nullptr : CompHandle(layer->comp);
    return call.Done(err, {{"layer", IdArg(layer)}, {"comp", err ? json(nullptr) : json(layer->comp->id)}});
  });
}

// Copies a name, cut to fit the host's name size.
void CopyName(const std::string& name, A_char* out) {
  // Either name pointer may be null; that name is then skipped.
  if (!out) return;
  // Leaves room for the terminator: with a name size of N, a longer name keeps only its first N -
  // 1 bytes.
  const size_t n = std::min(name.size(), size_t(AEGP_MAX_LAYER_NAME_SIZE - 1));
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
}

template <int V>
A_Err SV_CALLCONV GetLayerName(AEGP_LayerH layerH, A_char* layer_nameZ0, A_char* source_nameZ0) noexcept {
  return Serve(kSite<V>, "AEGP_GetLayerName", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      CopyName(layer->name, layer_nameZ0);
      // A layer with no source writes an empty string.
      CopyName(layer->source ? layer->source->id : "", source_nameZ0);
    }
    return call.Done(err, {{"layer", IdArg(layer)}});
  });
}

template <int V>
A_Err SV_CALLCONV SetLayerName(AEGP_LayerH layerH, const A_char* nameZ) noexcept {
  return Serve(kSite<V>, "AEGP_SetLayerName", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    const A_Err err = layer && nameZ ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // The text is copied in full. Only CopyName cuts it, when the name is read back.
    if (!err) layer->name = nameZ;
    return call.Done(err, {{"layer", IdArg(layer)}, {"name", nameZ ? json(std::string(nameZ)) : json(nullptr)}});
  });
}

// The model's switches and the host's flag bits, one for one.
struct FlagBit {
  // The host's bit for this switch.
  AEGP_LayerFlags bit;
  // A pointer to member, so one table serves both reading and writing a switch.
  bool LayerFlags::*field;
};
// Only these five bits are mapped; any other bit always reads as 0 and cannot be set.
constexpr FlagBit kFlagBits[] = {{AEGP_LayerFlag_VIDEO_ACTIVE, &LayerFlags::video},
                                 {AEGP_LayerFlag_AUDIO_ACTIVE, &LayerFlags::audio},
                                 {AEGP_LayerFlag_SHY, &LayerFlags::shy},
                                 {AEGP_LayerFlag_LAYER_IS_3D, &LayerFlags::threeD},
                                 {AEGP_LayerFlag_NULL_LAYER, &LayerFlags::null}};

template <int V>
A_Err SV_CALLCONV GetLayerFlags(AEGP_LayerH layerH, AEGP_LayerFlags* flagsP) noexcept {
  return Serve(kSite<V>, "AEGP_GetLayerFlags", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(flagsP) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      *flagsP = 0;
      for (const FlagBit& f : kFlagBits)
        if (layer->flags.*f.field) *flagsP |= f.bit;
    }
    return call.Done(err, {{"layer", IdArg(layer)}, {"flags", err ? json(nullptr) : json(*flagsP)}});
  });
}

// One switch at a time; the null switch is the layer's nature, not a setting.
template <int V>
A_Err SV_CALLCONV SetLayerFlag(AEGP_LayerH layerH, AEGP_LayerFlags flag, A_Boolean value) noexcept {
  return Serve(kSite<V>, "AEGP_SetLayerFlag", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    const FlagBit* which = nullptr;
    for (const FlagBit& f : kFlagBits)
      if (f.bit == flag && flag != AEGP_LayerFlag_NULL_LAYER) which = &f;
    if (!err && !which) err = PF_Err_BAD_CALLBACK_PARAM;
    // Any nonzero `value` turns the switch on.
    if (!err) layer->flags.*which->field = value != 0;
    return call.Done(err, {{"layer", IdArg(layer)}, {"flag", flag}, {"value", bool(value)}});
  });
}

template <int V>
A_Err SV_CALLCONV GetLayerID(AEGP_LayerH layerH, AEGP_LayerIDVal* idP) noexcept {
  return Serve(kSite<V>, "AEGP_GetLayerID", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(idP) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *idP = layer->id;
    return call.Done(err, {{"layer", IdArg(layer)}});
  });
}

template <int V>
A_Err SV_CALLCONV GetLayerOffset(AEGP_LayerH layerH, A_Time* offsetPT) noexcept {
  return Serve(kSite<V>, "AEGP_GetLayerOffset", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(offsetPT) : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *offsetPT = layer->offset;
    return call.Done(err, {{"layer", IdArg(layer)}, {"offset", err ? json(nullptr) : TimeArg(layer->offset)}});
  });
}

template <int V>
A_Err SV_CALLCONV SetLayerOffset(AEGP_LayerH layerH, const A_Time* offsetPT) noexcept {
  return Serve(kSite<V>, "AEGP_SetLayerOffset", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    // A zero time scale is refused; otherwise the offset is stored as given.
    const A_Err err = layer && offsetPT && offsetPT->scale ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) layer->offset = *offsetPT;
    return call.Done(err, {{"layer", IdArg(layer)}, {"offset", offsetPT ? TimeArg(*offsetPT) : json(nullptr)}});
  });
}

template <int V>
A_Err SV_CALLCONV ReorderLayer(AEGP_LayerH layerH, A_long index) noexcept {
  return Serve(kSite<V>, "AEGP_ReorderLayer", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // Qualified so that it reaches the project-level ReorderLayer rather than this template. A
    // false result is reported as INVALID_INDEX.
    if (!err && !svhost::ReorderLayer(*layer, index)) err = PF_Err_INVALID_INDEX;
    return call.Done(err, {{"layer", IdArg(layer)}, {"index", index}});
  });
}

template <int V>
A_Err SV_CALLCONV GetLayerParent(AEGP_LayerH layerH, AEGP_LayerH* parentPH) noexcept {
  return Serve(kSite<V>, "AEGP_GetLayerParent", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(parentPH) : PF_Err_BAD_CALLBACK_PARAM;
    // A layer without a parent writes null and still succeeds.
    if (parentPH) *parentPH = err || !layer->parent ? nullptr : LayerHandle(layer->parent);
    return call.Done(err, {{"layer", IdArg(layer)}, {"parent", err ? json(nullptr) : IdArg(layer->parent)}});
  });
}

template <int V>
A_Err SV_CALLCONV SetLayerParent(AEGP_LayerH layerH, AEGP_LayerH parentH0) noexcept {
  return Serve(kSite<V>, "AEGP_SetLayerParent", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    // A null parentH0 asks to clear the parent. A non-null handle that does not resolve is
    // refused, not taken as a request to clear.
    Layer* parent = parentH0 ? LayerOf(call, parentH0) : nullptr;
    A_Err err = layer && (parent || !parentH0) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      // ParentProblem returns a reason the parent is refused, or empty text when it is allowed.
      // The reason is passed on as a warning.
      const std::string problem = ParentProblem(*layer, parent);
      if (!problem.empty()) {
        call.host().Warn(std::string(call.fn()) + ": " + problem);
        err = PF_Err_BAD_CALLBACK_PARAM;
      }
    }
    if (!err) layer->parent = parent;
    return call.Done(err, {{"layer", IdArg(layer)}, {"parent", IdArg(parent)}});
  });
}

template <int V>
A_Err SV_CALLCONV DeleteLayer(AEGP_LayerH layerH) noexcept {
  return Serve(kSite<V>, "AEGP_DeleteLayer", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    const A_Err err = layer ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // Built before the delete so the trace holds the id read while the layer still exists.
    const json args = {{"layer", IdArg(layer)}};
    if (!err) call.host().DeleteLayer(*layer);
    return call.Done(err, args);
  });
}

template <int V>
A_Err SV_CALLCONV DuplicateLayer(AEGP_LayerH layerH, AEGP_LayerH* duplicatePH) noexcept {
  return Serve(kSite<V>, "AEGP_DuplicateLayer", [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer ? RequireOut(duplicatePH) : PF_Err_BAD_CALLBACK_PARAM;
    // The host is asked for a copy only when the handle and out-pointer are valid. A null copy
    // leaves the out handle null.
    Layer* copy = err ? nullptr : call.host().DuplicateLayer(*layer);
    if (duplicatePH) *duplicatePH = copy ? LayerHandle(copy) : nullptr;
    return call.Done(err, {{"layer", IdArg(layer)}, {"duplicate", IdArg(copy)}});
  });
}

// Both directions of time conversion: `convert` maps the given time.
template <int V>
A_Err ConvertTime(const char* fn, A_Time (*convert)(const Layer&, const A_Time&), AEGP_LayerH layerH, const A_Time* inP,
                  A_Time* outP) noexcept {
  // `fn` is passed in so each direction is traced under its own name.
  return Serve(kSite<V>, fn, [&](HostCall& call) -> A_Err {
    Layer* layer = LayerOf(call, layerH);
    A_Err err = layer && inP && outP ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) *outP = convert(*layer, *inP);
    return call.Done(err, {{"layer", IdArg(layer)},
                           {"time", inP ? TimeArg(*inP) : json(nullptr)},
                           {"converted", err ? json(nullptr) : TimeArg(*outP)}});
  });
}

A_Err SV_CALLCONV ConvertCompToLayerTime(AEGP_LayerH layerH, const A_Time* comp_timeP, A_Time* layer_timeP) noexcept {
  // Fixed at version 5, since only the version 5 table holds these two functions.
  return ConvertTime<kAEGPLayerSuiteVersion5>("AEGP_ConvertCompToLayerTime", CompToLayerTime, layerH, comp_timeP,
                                              layer_timeP);
}

A_Err SV_CALLCONV ConvertLayerToCompTime(AEGP_LayerH layerH, const A_Time* layer_timeP, A_Time* comp_timeP) noexcept {
  return ConvertTime<kAEGPLayerSuiteVersion5>("AEGP_ConvertLayerToCompTime", LayerToCompTime, layerH, layer_timeP,
                                              comp_timeP);
}

constexpr int V5 = kAEGPLayerSuiteVersion5;
// Positional initialisation: the order must match the fields of AEGP_LayerSuite5.
const AEGP_LayerSuite5 kTable5 = {GetCompNumLayers<V5>,   GetCompLayerByIndex<V5>, GetLayerIndex<V5>,
                                  GetLayerParentComp<V5>, GetLayerName<V5>,        GetLayerID<V5>,
                                  GetLayerOffset<V5>,     ConvertCompToLayerTime,  ConvertLayerToCompTime};

// Versions 8 and 10 begin with the same functions; 10 adds what follows them.
template <typename Suite, int V, typename... Extra>
constexpr Suite Table8(Extra... extra) {
  // The leading functions that versions 8 and 10 share, in field order. `extra` fills the fields
  // only later tables have, so Table8 with no arguments builds version 8 and with one argument
  // builds version 10.
  return Suite{
      GetCompNumLayers<V>,   GetCompLayerByIndex<V>, GetActiveLayer<V>, GetLayerIndex<V>, GetLayerSourceItem<V>,
      GetLayerParentComp<V>, GetLayerName<V>,        SetLayerName<V>,   GetLayerFlags<V>, SetLayerFlag<V>,
      GetLayerID<V>,         GetLayerOffset<V>,      SetLayerOffset<V>, ReorderLayer<V>,  GetLayerParent<V>,
      SetLayerParent<V>,     DeleteLayer<V>,         extra...};
}

const AEGP_LayerSuite8 kTable8 = Table8<AEGP_LayerSuite8, kAEGPLayerSuiteVersion8>();
// Version 10 differs only by DuplicateLayer, placed after DeleteLayer.
const AEGP_LayerSuite10 kTable10 =
    Table8<AEGP_LayerSuite10, kAEGPLayerSuiteVersion10>(DuplicateLayer<kAEGPLayerSuiteVersion10>);

} // namespace

// All three versions are registered, each pointing at a table with static storage, so either
// interface can be served.
void RegisterLayerSuite(SuiteRegistry& registry) {
  registry.Add(kSuite, kAEGPLayerSuiteVersion5, &kTable5);
  registry.Add(kSuite, kAEGPLayerSuiteVersion8, &kTable8);
  registry.Add(kSuite, kAEGPLayerSuiteVersion10, &kTable10);
}

} // namespace svhost

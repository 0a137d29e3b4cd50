// What the AEGP suite files share: the objects behind the handles the host
// gives out, the checks that turn a plug-in's handle back into a project
// object, time conversion between a layer and its composition, and the
// trace's spelling of times and handles.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "aegp_suites.h"
#include "host/host.h"
#include "host/host_call.h"

namespace svhost {

// Kinds of host objects, as HostObjects and its messages name them.
constexpr const char* kEffectHandle = "effect";
constexpr const char* kStreamHandle = "stream";
constexpr const char* kBatchHandle = "add-keyframes batch";
constexpr const char* kLayerStreamHandle = "layer stream";
constexpr const char* kCollectionHandle = "collection";

// An effect instance, from AEGP_GetNewEffectForEffect or AEGP_GetLayerEffectByIndex.
struct EffectRefObject : HostObjects::Object {
  EffectInstance* instance = nullptr;
};

// One transform stream of a layer (AEGP_GetNewLayerStream).
struct LayerStreamObject : HostObjects::Object {
  Layer* layer = nullptr;
  AEGP_LayerStream which = 0;
};

// A collection of layers (the saved selection of a composition).
struct CollectionObject : HostObjects::Object {
  std::vector<Layer*> layers;
};

// The stream of one effect parameter.
struct StreamRefObject : HostObjects::Object {
  EffectInstance* instance = nullptr;
  int paramIndex = 0;
};

// An add-keyframes batch: keyframes reserved on one parameter's stream, kept
// apart from the project until the batch is ended with add = TRUE.
struct KeyframeBatchObject : HostObjects::Object {
  struct Slot {
    A_Time time;               // layer time
    std::vector<double> value; // empty until SetAddKeyframe
  };
  EffectInstance* instance = nullptr;
  int paramIndex = 0;
  // A run adds one keyframe per step: a deque grows without moving (and
  // re-touching) the slots already added.
  std::deque<Slot> slots;
};

// Registers `object` for the command being handled and returns its handle.
template <typename Handle, typename T>
Handle NewHostObject(Host& host, std::unique_ptr<T> object, const char* kind) {
  return static_cast<Handle>(host.objects().Add(std::move(object), kind, host.Current()));
}

// Layer and composition handles are the model objects themselves. These
// return null (after a warning naming `fn`) for a handle that is not a layer
// or composition of the project.
inline AEGP_LayerH LayerHandle(Layer* layer) { return reinterpret_cast<AEGP_LayerH>(layer); }
inline AEGP_CompH CompHandle(Comp* comp) { return reinterpret_cast<AEGP_CompH>(comp); }
Layer* LayerOf(Host& host, AEGP_LayerH handle, const char* fn);
Item* ItemOf(Host& host, AEGP_ItemH handle, const char* fn);
inline AEGP_ItemH ItemHandle(Item* item) { return reinterpret_cast<AEGP_ItemH>(item); }

// The live instance behind an effect reference, or null after a warning
// naming `fn` (a reference whose instance was removed is refused).
EffectInstance* EffectOf(Host& host, AEGP_EffectRefH handle, const char* fn);

// The transform stream a layer stream reference names, or null after a
// warning (also when its layer was deleted).
Stream* LayerStreamOf(Host& host, AEGP_StreamRefH handle, const char* fn, Layer** layer = nullptr,
                      AEGP_LayerStream* which = nullptr);

// A transform stream's name in the project ("position", ...) and its number
// of values (3 for points and scale, 1 for angles and opacity); null and 0
// for a stream that is not a transform stream.
const char* TransformStreamName(AEGP_LayerStream which);
int TransformStreamDimension(AEGP_LayerStream which);

// A transform stream's numbers as an AEGP value and back.
void ToTransformVal(AEGP_LayerStream which, const std::vector<double>& value, AEGP_StreamVal2* out);
std::vector<double> FromTransformVal(AEGP_LayerStream which, const AEGP_StreamVal2& value);
Comp* CompOf(Host& host, AEGP_CompH handle, const char* fn);
inline Layer* LayerOf(const HostCall& call, AEGP_LayerH handle) { return LayerOf(call.host(), handle, call.fn()); }
inline Comp* CompOf(const HostCall& call, AEGP_CompH handle) { return CompOf(call.host(), handle, call.fn()); }
inline Item* ItemOf(const HostCall& call, AEGP_ItemH handle) { return ItemOf(call.host(), handle, call.fn()); }
inline EffectInstance* EffectOf(const HostCall& call, AEGP_EffectRefH handle) {
  return EffectOf(call.host(), handle, call.fn());
}
inline Stream* LayerStreamOf(const HostCall& call, AEGP_StreamRefH handle, Layer** layer = nullptr,
                             AEGP_LayerStream* which = nullptr) {
  return LayerStreamOf(call.host(), handle, call.fn(), layer, which);
}

// A composition time as the layer's time and back, in the scale of the time
// given: the layer's offset is rescaled to that scale, to the nearest unit.
A_Time CompToLayerTime(const Layer& layer, const A_Time& comp_time);
A_Time LayerToCompTime(const Layer& layer, const A_Time& layer_time);
// A time given in `mode` as layer time; false for an unknown mode.
bool ToLayerTime(const Layer& layer, AEGP_LTimeMode mode, const A_Time& time, A_Time* layer_time);

// How the trace writes times and handles.
nlohmann::json TimeArg(const A_Time& t);
nlohmann::json HandleArg(const void* handle);

} // namespace svhost

// What the AEGP suite files share: the objects behind the handles the host
// gives out, the checks that turn a plug-in's handle back into a project
// object, time conversion between a layer and its composition, and the
// trace's spelling of times and handles.
#pragma once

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

// An effect instance, from AEGP_GetNewEffectForEffect or AEGP_GetLayerEffectByIndex.
struct EffectRefObject : HostObjects::Object {
  EffectInstance* instance = nullptr;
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
    A_Time time; // layer time
    std::vector<double> value; // empty until SetAddKeyframe
  };
  EffectInstance* instance = nullptr;
  int paramIndex = 0;
  std::vector<Slot> slots;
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
Comp* CompOf(Host& host, AEGP_CompH handle, const char* fn);
inline Layer* LayerOf(const HostCall& call, AEGP_LayerH handle) { return LayerOf(call.host(), handle, call.fn()); }
inline Comp* CompOf(const HostCall& call, AEGP_CompH handle) { return CompOf(call.host(), handle, call.fn()); }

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

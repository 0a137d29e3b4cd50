#include "aegp_common.h"

namespace svhost {

Layer* LayerOf(Host& host, AEGP_LayerH handle, const char* fn) {
  for (const auto& comp : host.project().comps)
    for (const auto& layer : comp->layers)
      if (LayerHandle(layer.get()) == handle) return layer.get();
  host.Warn(std::string(fn) + ": " + (handle ? "not a layer of the project" : "null layer handle"));
  return nullptr;
}

Comp* CompOf(Host& host, AEGP_CompH handle, const char* fn) {
  for (const auto& comp : host.project().comps)
    if (CompHandle(comp.get()) == handle) return comp.get();
  host.Warn(std::string(fn) + ": " + (handle ? "not a composition of the project" : "null composition handle"));
  return nullptr;
}

A_Time CompToLayerTime(const Layer& layer, const A_Time& comp_time) {
  return A_Time{comp_time.value - Rescale(layer.offset, comp_time.scale).value, comp_time.scale};
}

A_Time LayerToCompTime(const Layer& layer, const A_Time& layer_time) {
  return A_Time{layer_time.value + Rescale(layer.offset, layer_time.scale).value, layer_time.scale};
}

bool ToLayerTime(const Layer& layer, AEGP_LTimeMode mode, const A_Time& time, A_Time* layer_time) {
  if (mode == AEGP_LTimeMode_LayerTime) {
    *layer_time = time;
    return true;
  }
  if (mode == AEGP_LTimeMode_CompTime) {
    *layer_time = CompToLayerTime(layer, time);
    return true;
  }
  return false;
}

nlohmann::json TimeArg(const A_Time& t) { return {{"value", t.value}, {"scale", t.scale}}; }

nlohmann::json HandleArg(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

} // namespace svhost

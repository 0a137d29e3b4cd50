/*
 * Turns the handles that AEGP suite calls receive back into project objects, and converts
 * transform stream values and times for them. Layer, item and composition handles are the objects'
 * own addresses and are found by scanning the project's lists. Effect and stream references go
 * through host.objects(), which checks the handle's kind, and are then checked again against the
 * live project. Each failed lookup warns with the calling function's name and gives null, so a
 * suite only has to test the result.
 */
#include "aegp_common.h"

#include "project/layer_ops.h"

namespace svhost {

namespace {

// True when the raw handle equals the address of an object in the list; deleted objects stay in
// these lists, so a new object never takes their address.
template <typename T>
bool Contains(const std::vector<std::unique_ptr<T>>& list, const void* handle) {
  for (const auto& p : list)
    if (p.get() == handle) return true;
  return false;
}

} // namespace

// Deleted layers and items are kept out of the project, never freed while
// the host runs: a handle to one is recognised and refused, never followed.
Layer* LayerOf(Host& host, AEGP_LayerH handle, const char* fn) {
  // Scans every layer of every composition, so the cost grows with the project's layer count.
  for (const auto& comp : host.project().comps)
    for (const auto& layer : comp->layers)
      if (LayerHandle(layer.get()) == handle) return layer.get();
  // Reached only when no live layer matched: a null handle is named first, then one found among
  // deleted layers, else a pointer the project never held.
  const char* problem = !handle                                          ? "null layer handle"
                        : Contains(host.project().removedLayers, handle) ? "the layer was deleted"
                                                                         : "not a layer of the project";
  host.Warn(std::string(fn) + ": " + problem);
  return nullptr;
}

Item* ItemOf(Host& host, AEGP_ItemH handle, const char* fn) {
  for (const auto& item : host.project().items)
    if (ItemHandle(item.get()) == handle) return item.get();
  const char* problem = !handle                                         ? "null item handle"
                        : Contains(host.project().removedItems, handle) ? "the item was deleted"
                                                                        : "not an item of the project";
  host.Warn(std::string(fn) + ": " + problem);
  return nullptr;
}

EffectInstance* EffectOf(Host& host, AEGP_EffectRefH handle, const char* fn) {
  // Get refuses a handle of another kind; the reference can outlive its instance, so the
  // instance's liveness is checked too.
  auto* effect = host.objects().Get<EffectRefObject>(handle, kEffectHandle, fn);
  if (!effect) return nullptr;
  if (host.IsLiveInstance(effect->instance)) return effect->instance;
  host.Warn(std::string(fn) + ": the effect instance was removed");
  return nullptr;
}

Stream* LayerStreamOf(Host& host, AEGP_StreamRefH handle, const char* fn, Layer** layer, AEGP_LayerStream* which) {
  auto* stream = host.objects().Get<LayerStreamObject>(handle, kLayerStreamHandle, fn);
  if (!stream) return nullptr;
  // The stream object keeps a raw layer pointer, which is followed only after this check.
  if (!IsLiveLayer(host.project(), stream->layer)) {
    host.Warn(std::string(fn) + ": the stream's layer was deleted");
    return nullptr;
  }
  // A stream with no transform name, or whose name is missing from the layer's transform map,
  // gives null with no warning here.
  const char* name = TransformStreamName(stream->which);
  auto it = name ? stream->layer->transform.find(name) : stream->layer->transform.end();
  if (it == stream->layer->transform.end()) return nullptr;
  // The out-parameters may be null and are written only on success.
  if (layer) *layer = stream->layer;
  if (which) *which = stream->which;
  return &it->second;
}

const char* TransformStreamName(AEGP_LayerStream which) {
  switch (which) {
    case AEGP_LayerStream_ANCHORPOINT: return "anchorPoint";
    case AEGP_LayerStream_POSITION: return "position";
    case AEGP_LayerStream_SCALE: return "scale";
    case AEGP_LayerStream_ROTATION: return "rotationZ";
    case AEGP_LayerStream_OPACITY: return "opacity";
    case AEGP_LayerStream_ROTATE_X: return "rotationX";
    case AEGP_LayerStream_ROTATE_Y: return "rotationY";
    case AEGP_LayerStream_ORIENTATION: return "orientation";
    default: return nullptr;
  }
}

int TransformStreamDimension(AEGP_LayerStream which) {
  switch (which) {
    case AEGP_LayerStream_ANCHORPOINT:
    case AEGP_LayerStream_POSITION:
    case AEGP_LayerStream_SCALE:
    case AEGP_LayerStream_ORIENTATION: return 3;
    // ROTATION, OPACITY, ROTATE_X and ROTATE_Y have a name and so one value; any other stream
    // gives 0.
    default: return TransformStreamName(which) ? 1 : 0;
  }
}

void ToTransformVal(AEGP_LayerStream which, const std::vector<double>& value, AEGP_StreamVal2* out) {
  *out = AEGP_StreamVal2{};
  // The output is zeroed first, so missing numbers read as 0: position {5} becomes three_d {5, 0,
  // 0}, and an empty vector for opacity leaves one_d at 0.
  if (TransformStreamDimension(which) == 3) {
    out->three_d = AEGP_ThreeDVal{value.size() > 0 ? value[0] : 0.0, value.size() > 1 ? value[1] : 0.0,
                                  value.size() > 2 ? value[2] : 0.0};
  } else if (!value.empty()) {
    out->one_d = value[0];
  }
}

std::vector<double> FromTransformVal(AEGP_LayerStream which, const AEGP_StreamVal2& value) {
  if (TransformStreamDimension(which) == 3) return {value.three_d.x, value.three_d.y, value.three_d.z};
  return {value.one_d};
}

Comp* CompOf(Host& host, AEGP_CompH handle, const char* fn) {
  for (const auto& comp : host.project().comps)
    if (CompHandle(comp.get()) == handle) return comp.get();
  // Unlike LayerOf, deleted compositions are not looked for, so only two problems are named.
  host.Warn(std::string(fn) + ": " + (handle ? "not a composition of the project" : "null composition handle"));
  return nullptr;
}

A_Time CompToLayerTime(const Layer& layer, const A_Time& comp_time) {
  // Subtracts the layer's offset in the given time's scale: an offset that rescales to 48 in scale
  // 24 turns composition time 60/24 into layer time 12/24.
  return A_Time{comp_time.value - Rescale(layer.offset, comp_time.scale).value, comp_time.scale};
}

A_Time LayerToCompTime(const Layer& layer, const A_Time& layer_time) {
  return A_Time{layer_time.value + Rescale(layer.offset, layer_time.scale).value, layer_time.scale};
}

// When false is returned, *layer_time is left untouched.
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

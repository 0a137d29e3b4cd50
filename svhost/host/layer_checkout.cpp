#include "layer_checkout.h"

#include "image/pixels.h"
#include "render/layer_image.h"

namespace svhost {

namespace {

// The layer a layer parameter names: parameter 0 is the effect's own layer.
const Layer* ChosenLayer(Host& host, const EffectInstance& instance, PF_ParamIndex index) {
  if (index == 0) return instance.layer;
  const A_long id = instance.params.at(size_t(index)).layerId;
  return id ? host.project().FindLayerById(id) : nullptr;
}

// A moment of the effect's layer as the same moment of `other`, in the
// given time's scale: through composition time, by the two offsets.
A_Time OtherLayerTime(const Layer& own, const Layer& other, const A_Time& t) {
  return A_Time{t.value + Rescale(own.offset, t.scale).value - Rescale(other.offset, t.scale).value, t.scale};
}

// The 8-bit picture copied into a fresh image of the project's depth.
PF_Err ImageOfDepth(Host& host, const HostWorld& picture, PF_EffectWorld* image) {
  const A_long format = host.options().layerFormat;
  const PF_Err err = host.worlds().Allocate(picture.width(), picture.height(), format, image);
  if (err) return err;
  PF_EffectWorld source = picture.world();
  const WorldView from{&source, PF_PixelFormat_ARGB32};
  const WorldView to{image, format};
  for (A_long y = 0; y < picture.height(); ++y)
    for (A_long x = 0; x < picture.width(); ++x) to.Write(x, y, from.Read(x, y));
  return PF_Err_NONE;
}

} // namespace

PF_Err CheckOutLayerImage(Host& host, CommandContext& ctx, PF_ParamIndex index, const A_Time& layer_time,
                          PF_ParamDef* param) {
  const A_long dephault = param->u.ld.dephault;
  param->u.ld = PF_LayerDef{};
  param->u.ld.dephault = dephault;
  const Layer* layer = ChosenLayer(host, *ctx.instance, index);
  if (!layer) return PF_Err_NONE;
  const std::optional<HostWorld> picture =
      RenderLayerImage(*layer, OtherLayerTime(*ctx.instance->layer, *layer, layer_time), PreviewResolution{});
  if (!picture) return PF_Err_NONE;
  PF_EffectWorld image{};
  if (const PF_Err err = ImageOfDepth(host, *picture, &image)) return err;
  ctx.checkedOutLayers[param] = image;
  param->u.ld = image;
  param->u.ld.dephault = dephault;
  return PF_Err_NONE;
}

void CheckInLayerImage(Host& host, CommandContext& ctx, const PF_ParamDef* param) {
  auto it = ctx.checkedOutLayers.find(param);
  if (it == ctx.checkedOutLayers.end()) return;
  host.worlds().Release(&it->second);
  ctx.checkedOutLayers.erase(it);
}

} // namespace svhost

/*
 * Builds the layer's picture at the host's current time and runs the layer's effects over it in
 * stack order. Each effect's output becomes the next effect's input.
 */
#include "effect_frame.h"

namespace svhost {

namespace {

// The layer time of the host's current composition time.
A_Time CurrentLayerTime(const Host& host, const Layer& layer) {
  const A_u_long scale = A_u_long(layer.comp->rate.num);
  // Both times are rescaled to the composition's rate numerator before subtracting. At 30/1, a
  // composition time of 60/30 and an offset of 1/1 give 60 - 30 = 30, one second into the layer.
  return A_Time{Rescale(host.CurrentTime(), scale).value - Rescale(layer.offset, scale).value, scale};
}

} // namespace

HostWorld RenderPlainFrame(const Host& host, const Layer& layer, PreviewResolution resolution, A_long rowPadding) {
  std::optional<HostWorld> image = RenderLayerImage(layer, CurrentLayerTime(host, layer), resolution, rowPadding);
  if (!image) throw HostError("layer \"" + layer.DisplayName() + "\" has no picture to render");
  return std::move(*image);
}

std::optional<HostWorld> RenderEffectFrame(Host& host, EffectInstance& target, PreviewResolution resolution,
                                           A_long rowPadding) {
  Layer& layer = *target.layer;
  std::optional<HostWorld> image = RenderPlainFrame(host, layer, resolution, rowPadding);
  for (auto& effect : layer.effects) {
    // Each output is fresh and the size of the current image, so no effect sees another's leftover
    // pixels.
    HostWorld output(image->width(), image->height(), "output", rowPadding);
    FrameWorlds frame{&image->world(), &output.world(), resolution.x, resolution.y};
    if (host.RenderFrame(*effect, frame) != PF_Err_NONE) return std::nullopt;
    image = std::move(output);
    if (effect.get() == &target) break;
  }
  return image;
}

} // namespace svhost

// One frame of an effect on its layer, rendered as the compositing host
// renders a layer's effect stack.
#pragma once

#include <optional>

#include "host/host.h"
#include "layer_image.h"

namespace svhost {

// The layer's own picture at the host's current time, before any effect, at
// the preview resolution. Throws HostError when the layer has no picture.
HostWorld RenderPlainFrame(const Host& host, const Layer& layer, PreviewResolution resolution,
                           A_long rowPadding = HostWorld::kRowPadding);

// Renders the layer's effects at the host's current time, from the first up
// to and including `target`: the first gets the layer's source image, each
// next one the output of the one before, and each output is a fresh
// transparent world of the reduced source size. Every world's rows carry
// `rowPadding` spare bytes. Returns `target`'s output, or nothing when an
// effect of the chain returned an error (the host has put it into the
// messages). Throws HostError when the layer has no picture.
std::optional<HostWorld> RenderEffectFrame(Host& host, EffectInstance& target, PreviewResolution resolution,
                                           A_long rowPadding = HostWorld::kRowPadding);

} // namespace svhost

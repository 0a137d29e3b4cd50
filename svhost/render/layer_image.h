// The image of a layer's source at a moment, as the host hands it to the
// layer's first effect.
#pragma once

#include <optional>

#include "host_world.h"
#include "project/model.h"

namespace svhost {

// The host's preview resolution: every `x`-th column and `y`-th row (1, 1 is
// full resolution). Effects see it as downsample 1/x, 1/y.
struct PreviewResolution {
  A_long x = 1, y = 1;
};

// A length at a preview resolution: ceil(length / factor), so every source
// pixel falls into some reduced pixel and no image shrinks to nothing.
A_long ReducedLength(A_long length, A_long factor);

// Whether the item has a picture (audio footage has none).
bool HasPicture(const Item& item);

// The item's full-resolution size; 0 x 0 for an item without picture.
void SourceSize(const Item& item, A_long* width, A_long* height);

// The layer's source drawn at `layer_time` at the preview resolution: solids
// are their colour, nulls transparent, in a world whose rows carry
// `rowPadding` spare bytes. Nothing for a source without picture.
std::optional<HostWorld> RenderLayerImage(const Layer& layer, const A_Time& layer_time, PreviewResolution resolution,
                                          A_long rowPadding = HostWorld::kRowPadding);

} // namespace svhost

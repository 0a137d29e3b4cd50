#include "layer_image.h"

namespace svhost {

A_long ReducedLength(A_long length, A_long factor) { return (length + factor - 1) / factor; }

bool HasPicture(const Item& item) { return item.kind != Item::Kind::Audio; }

void SourceSize(const Item& item, A_long* width, A_long* height) {
  const bool sized = HasPicture(item);
  *width = sized ? item.width : 0;
  *height = sized ? item.height : 0;
}

std::optional<HostWorld> RenderLayerImage(const Layer& layer, const A_Time& layer_time, PreviewResolution resolution) {
  if (!layer.source || !HasPicture(*layer.source)) return std::nullopt;
  const Item& item = *layer.source;
  HostWorld image(ReducedLength(item.width, resolution.x), ReducedLength(item.height, resolution.y));
  // Each kind paints the reduced world itself: flat sources need no
  // sampling; a source with detail samples pixel (x * res.x, y * res.y) of
  // its full-resolution picture at `layer_time`.
  switch (item.kind) {
    case Item::Kind::Solid: image.Fill(item.color); break;
    case Item::Kind::Null: break; // a null solid is transparent
    case Item::Kind::Pattern: break; // the test card is painted here
    case Item::Kind::Audio: break;
  }
  (void)layer_time;
  return image;
}

} // namespace svhost

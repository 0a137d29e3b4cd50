#include "layer_image.h"

#include "test_pattern.h"

namespace svhost {

A_long ReducedLength(A_long length, A_long factor) { return (length + factor - 1) / factor; }

bool HasPicture(const Item& item) { return item.kind != Item::Kind::Audio; }

void SourceSize(const Item& item, A_long* width, A_long* height) {
  const bool sized = HasPicture(item);
  *width = sized ? item.width : 0;
  *height = sized ? item.height : 0;
}

namespace {

// The test card at the source frame of `layer_time`, pixel (x * res.x,
// y * res.y) of the full-resolution card in reduced pixel (x, y).
void PaintTestCard(HostWorld& image, const Layer& layer, const A_Time& layer_time, PreviewResolution resolution) {
  const int64_t frame = layer.comp ? SourceFrameAt(layer_time, layer.comp->rate) : 0;
  for (A_long y = 0; y < image.height(); ++y)
    for (A_long x = 0; x < image.width(); ++x)
      image.At(x, y) = TestPatternPixel(x * resolution.x, y * resolution.y, frame);
}

// The image's pixel (x * res.x, y * res.y) in reduced pixel (x, y).
void PaintImage(HostWorld& image, const Item& item, PreviewResolution resolution) {
  if (!item.pixels) return;
  const std::vector<PF_Pixel>& pixels = *item.pixels;
  for (A_long y = 0; y < image.height(); ++y)
    for (A_long x = 0; x < image.width(); ++x)
      image.At(x, y) = pixels[size_t(y * resolution.y) * size_t(item.width) + size_t(x * resolution.x)];
}

} // namespace

std::optional<HostWorld> RenderLayerImage(const Layer& layer, const A_Time& layer_time, PreviewResolution resolution,
                                          A_long rowPadding) {
  if (!layer.source || !HasPicture(*layer.source)) return std::nullopt;
  const Item& item = *layer.source;
  HostWorld image(ReducedLength(item.width, resolution.x), ReducedLength(item.height, resolution.y), "", rowPadding);
  // Each kind paints the reduced world itself: flat sources need no
  // sampling; a source with detail samples pixel (x * res.x, y * res.y) of
  // its full-resolution picture at `layer_time`.
  switch (item.kind) {
    case Item::Kind::Solid: image.Fill(item.color); break;
    case Item::Kind::Null: break; // a null solid is transparent
    case Item::Kind::Pattern: PaintTestCard(image, layer, layer_time, resolution); break;
    case Item::Kind::Image: PaintImage(image, item, resolution); break;
    case Item::Kind::Audio: break;
  }
  return image;
}

} // namespace svhost

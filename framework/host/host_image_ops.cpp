// PluginHost_AE_Impl: clearing, copying, compositing, blending and
// transforming rasters with the host's image callbacks, and the marker cross
// over the output.
#include "plugin_host_ae_impl.h"

#include "plugin_raster_ae_impl.h"
#include "raster_lines.h"
#include "raster_pixels.h"
#include "transform_matrix.h"
#include "value_conversions.h"

namespace {

// Passed as the random seed of every composite mode built in this file.
constexpr A_long kCompositeSeed = 0x77686F3F;
// Converts the angle given to TransformRasterParams from degrees into the radians taken by the
// host's cos and sin.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Nothing is checked here: the raster and its AE implementation must both be non-null.
PF_EffectWorld* ImageOf(PluginRaster_API* raster) { return raster->GetAEImpl()->world; }

// The same opacity goes in twice, as the 8-bit value and as the 16-bit value; the RGB-only switch
// is off.
PF_CompositeMode CompositeWithOpacity(int32_t mode, double opacity) {
  return PF_CompositeMode{mode, kCompositeSeed, Opacity8(opacity), false, Opacity16(opacity)};
}

// The whole of a raster as the host's rectangle, sizes cut to 16 bits.
PF_Rect WholeRect(PluginRaster_API* raster) {
  return PF_Rect{0, 0, Low16(raster->GetWidth()), Low16(raster->GetHeight())};
}

} // namespace

PF_Err PluginHost_AE_Impl::ClearOutput() { return inData->utils->fill(inData->effect_ref, nullptr, nullptr, output); }

PF_Err PluginHost_AE_Impl::ClearRaster(PluginRaster_API* raster) {
  return inData->utils->fill(inData->effect_ref, nullptr, nullptr, ImageOf(raster));
}

// Zeroes the rectangle's rows top..bottom (bottom included) and columns
// left..right (right excluded); the rectangle is clipped to the raster.
PF_Err PluginHost_AE_Impl::ClearRasterRect(PluginRaster_API* raster, const PluginRect* rect) {
  // A null rectangle clears the whole raster through the host's fill. Any other rectangle is
  // zeroed directly in the memory described below.
  if (!rect) return ClearRaster(raster);
  PluginRasterInfo info{};
  DescribeRaster(raster, &info);
  // If the description has no pixel pointer, nothing is cleared, and 0 is still returned.
  if (info.data) ClearRect(info, *rect);
  return 0;
}

PF_Err PluginHost_AE_Impl::CopyInputToOutput() {
  // Parameter 0 is the input layer. The null rectangles make the host copy the whole image.
  return inData->utils->copy(inData->effect_ref, &params[0]->u.ld, output, nullptr, nullptr);
}

PF_Err PluginHost_AE_Impl::CopyRaster(PluginRaster_API* source, PluginRaster_API* destination) {
  return inData->utils->copy(inData->effect_ref, ImageOf(source), ImageOf(destination), nullptr, nullptr);
}

PF_Err PluginHost_AE_Impl::CopyRasterRect(PluginRaster_API* source, PluginRaster_API* destination,
                                          const PluginRect* sourceRect, const PluginRect* destinationRect) {
  // Both rectangles are dereferenced here, so neither may be null, unlike ClearRasterRect's.
  PF_Rect from = ToPFRect(*sourceRect), to = ToPFRect(*destinationRect);
  return inData->utils->copy(inData->effect_ref, ImageOf(source), ImageOf(destination), &from, &to);
}

PF_Err PluginHost_AE_Impl::TransferRect(int32_t mode, PluginRaster_API* source, PluginRaster_API* destination,
                                        const PluginRect* sourceRect, const PluginPoint* destinationPoint,
                                        double opacity) {
  const PF_CompositeMode composite = CompositeWithOpacity(mode, opacity);
  const PF_Rect from = ToPFRect(*sourceRect);
  PF_ModeFlags flags = 0;
  // The mode flags start at zero. The source rectangle lands with its corner at the destination
  // point.
  return inData->utils->transfer_rect(inData->effect_ref, inData->quality, &flags, inData->field, &from,
                                      ImageOf(source), &composite, nullptr, destinationPoint->h, destinationPoint->v,
                                      ImageOf(destination));
}

PF_Err PluginHost_AE_Impl::TransformRaster(PluginRaster_API* source, const PF_FloatMatrix* matrix,
                                           const PluginRect* destinationRect, PluginRaster_API* destination) {
  // Plain copy at full opacity, written as 255 in 8-bit form and 0x8000 in 16-bit form.
  const PF_CompositeMode composite{PF_Xfer_COPY, kCompositeSeed, 255, false, 0x8000};
  const PF_Rect to = ToPFRect(*destinationRect);
  PF_ModeFlags flags = 1;
  // One matrix, taken as mapping source to destination, into the given destination rectangle.
  return inData->utils->transform_world(inData->effect_ref, inData->quality, &flags, inData->field, ImageOf(source),
                                        &composite, nullptr, matrix, 1, true, &to, ImageOf(destination));
}

PF_Err PluginHost_AE_Impl::TransformRasterParams(PluginRaster_API* source, PluginRaster_API* destination, int32_t mode,
                                                 double opacity, double tx, double ty, double scaleX, double scaleY,
                                                 double angle) {
  // The angle turns into radians, and its cosine and sine come from the host's ANSI callbacks
  // before the matrix is built around the source size.
  const double a = angle * kRadiansPerDegree;
  const PF_FloatMatrix matrix =
      ScaleRotateTranslateMatrix(source->GetWidth(), source->GetHeight(), tx, ty, scaleX, scaleY,
                                 inData->utils->ansi.cos(a), inData->utils->ansi.sin(a));
  const PF_CompositeMode composite = CompositeWithOpacity(mode, opacity);
  const PF_Rect to = WholeRect(destination);
  // The flags are 1 only under the KeyG host. Under Premiere the transform is forced to whole
  // frames instead of the current field.
  PF_ModeFlags flags = IsHost(PF_FourCC("KeyG")) ? 1 : 0;
  const PF_Field field = IsHost(PF_FourCC("PrMr")) ? PF_Field_FRAME : inData->field;
  return inData->utils->transform_world(inData->effect_ref, inData->quality, &flags, field, ImageOf(source), &composite,
                                        nullptr, &matrix, 1, true, &to, ImageOf(destination));
}

// b becomes the old b laid with mode and opacity over a copy of a whose
// alpha is scaled by level.
PF_Err PluginHost_AE_Impl::BlendRasters(int32_t mode, double opacity, double level, PluginRaster_API* a,
                                        PluginRaster_API* b) {
  // Both values are truncated onto 0..255. For example, opacity 0.5 gives o8 = 127, and the 16-bit
  // opacity is (127 * 32768 + 128) / 255 = 16320.
  const int32_t o8 = TruncToInt32(opacity * 255.0);
  const int32_t lv = TruncToInt32(level * 255.0);
  // Depth is taken from a alone; it picks the temporary raster's flags and the alpha path below.
  const bool deep = ImageOf(a)->world_flags & PF_WorldFlag_DEEP;
  const PF_CompositeMode composite{mode, kCompositeSeed, A_u_char(o8), false,
                                   A_u_short((int64_t(o8) * 32768 + 128) / 255)};

  int32_t err = 0;
  // The temporary raster has b's size and pixel kind. It will keep b's old content.
  PluginRaster_API* t = NewRaster(b->GetWidth(), b->GetHeight(), b->GetPixelKind(), &err, deep ? 2 : 0);
  // A null raster with no error reported still counts as a failure.
  if (!err && !t) err = PF_Err_OUT_OF_MEMORY;
  // The order matters: b's old pixels are saved into t before a's pixels overwrite b.
  if (!err) err = inData->utils->copy(inData->effect_ref, ImageOf(b), ImageOf(t), nullptr, nullptr);
  if (!err) err = inData->utils->copy(inData->effect_ref, ImageOf(a), ImageOf(b), nullptr, nullptr);
  if (err) {
    // ReleaseRaster accepts a null t, so every failure path above releases the same way.
    ReleaseRaster(t);
    return err;
  }

  PF_EffectWorld* bw = ImageOf(b);
  // Level 1.0 gives 255 and skips the scaling. Float rasters (kind 4), deep rasters and 8-bit
  // rasters each scale b's alpha in their own format.
  if (lv < 255) {
    const int32_t kindOfA = a->GetPixelKind();
    if (kindOfA == 4) {
      ScaleAlpha(bw->data, bw->width, bw->height, bw->rowbytes, AlphaKind::Float, lv, level);
    } else if (deep) {
      PF_Pixel16* p16 = nullptr;
      // Deep pixels are reached through the host's 16-bit pointer. If the host gives none, the
      // alpha stays as it was.
      inData->utils->get_pixel_data16(bw, nullptr, &p16);
      if (p16) ScaleAlpha(p16, bw->width, bw->height, bw->rowbytes, AlphaKind::Deep, lv, level);
    } else {
      ScaleAlpha(bw->data, bw->width, bw->height, bw->rowbytes, AlphaKind::Eight, lv, level);
    }
  }

  PF_ModeFlags flags = 1;
  const PF_Rect whole = WholeRect(b);
  // The saved old b is laid over b, which now holds a's pixels. The composite built above is
  // applied across the whole raster.
  err = inData->utils->transfer_rect(inData->effect_ref, inData->quality, &flags, inData->field, &whole, ImageOf(t),
                                     &composite, nullptr, 0, 0, bw);
  // t is released whatever the transfer returned. The transfer's error is the result.
  ReleaseRaster(t);
  return err;
}

void PluginHost_AE_Impl::DrawOutputCross() {
  // Without an output there is nothing to mark.
  if (!output) return;
  PluginRaster_API* raster = NewOutputRaster();
  if (!raster) return;
  PluginRasterInfo info{};
  DescribeRaster(raster, &info);
  delete raster; // the raster object only: the output belongs to the host
  // info still points into the host's output after the wrapper is deleted. The cross's second
  // argument is true only when both reserved values are zero.
  DrawMarkerCross(info, ReservedB() == 0 && ReservedA() == 0);
}

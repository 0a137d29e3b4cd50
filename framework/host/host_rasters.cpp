// PluginHost_AE_Impl: creating, describing, disposing and redirecting
// rasters, and converted copies of layer frames.
#include "plugin_host_ae_impl.h"

#include "pixel_layout.h"
#include "plugin_raster_ae_impl.h"
#include "raster_pixels.h"
#include "value_conversions.h"

#include <cstring>
#include <new>

namespace {

enum PixelKind : int32_t { kKind8 = 0, kKind16 = 1, kKindFloat = 4 };

PF_EffectWorld* NewZeroedWorld() {
  auto* world = new (std::nothrow) PF_EffectWorld;
  if (world) std::memset(world, 0, sizeof(*world));
  return world;
}

// A raster owning a fresh, zeroed world record; null if either allocation fails.
PluginRaster_AE_Impl* NewOwningRaster(PluginHost_AE_Impl* host) {
  PF_EffectWorld* world = NewZeroedWorld();
  if (!world) return nullptr;
  auto* raster = new (std::nothrow) PluginRaster_AE_Impl(world, host, true);
  if (!raster) delete world;
  return raster;
}

PF_EffectWorld* ImageOf(PluginRaster_API* raster) {
  PluginRaster_AE_Impl* ae = raster ? raster->GetAEImpl() : nullptr;
  return ae ? ae->world : nullptr;
}

} // namespace

// ---------------------------------------------------------------- pixel kinds

int32_t PluginHost_AE_Impl::PixelKindOf(const PF_EffectWorld* world) const {
  if (!world) return kKind8;
  if (!UsesWorldSuite()) return (world->world_flags & PF_WorldFlag_DEEP) ? kKind16 : kKind8;
  PF_PixelFormat format = 0;
  worldSuite->PF_GetPixelFormat(world, &format);
  if (format == PF_PixelFormat_ARGB128) return kKindFloat;
  return format == PF_PixelFormat_ARGB64 ? kKind16 : kKind8;
}

// ---------------------------------------------------------------- creation

PluginRaster_API* PluginHost_AE_Impl::NewParamRaster(int32_t index) {
  return new (std::nothrow) PluginRaster_AE_Impl(&params[index]->u.ld, this, false);
}

PluginRaster_API* PluginHost_AE_Impl::NewOutputRaster() {
  return new (std::nothrow) PluginRaster_AE_Impl(output, this, false);
}

PluginRaster_API* PluginHost_AE_Impl::NewRaster(int32_t width, int32_t height, int32_t kind, int32_t* err,
                                                int32_t flags) {
  *err = 0;
  const bool worldSuiteKinds = UsesWorldSuite();
  if (worldSuiteKinds && kind != kKind8 && kind != kKind16 && kind != kKindFloat) return nullptr;
  PluginRaster_AE_Impl* raster = NewOwningRaster(this);
  if (!raster) return nullptr;
  if (worldSuiteKinds && kind == kKindFloat) {
    // The result is not reported, only remembered for the disposal.
    raster->imageMade = worldSuite->PF_NewWorld(inData->effect_ref, width, height, false, PF_PixelFormat_ARGB128,
                                                raster->world) == PF_Err_NONE;
    return raster;
  }
  const int32_t worldFlags = kind == kKind16 ? (flags | PF_NewWorldFlag_DEEP_PIXELS) : flags;
  *err = inData->utils->new_world(inData->effect_ref, width, height, worldFlags, raster->world);
  raster->imageMade = *err == PF_Err_NONE;
  if (raster->imageMade) inData->utils->fill(inData->effect_ref, nullptr, nullptr, raster->world);
  return raster;
}

PluginRaster_API* PluginHost_AE_Impl::NewRasterFromHandle(PluginRasterHandle* record) {
  if (!IsEightBitLayout(record->layout)) return nullptr;
  PluginRaster_AE_Impl* raster = NewOwningRaster(this);
  if (!raster) return nullptr;
  raster->imageMade =
      inData->utils->new_world(inData->effect_ref, record->width, record->height, 0, raster->world) == PF_Err_NONE;
  DisposeHandle(record->handle);
  delete record;
  return raster;
}

// ---------------------------------------------------------------- disposal

// Only images the raster owns go back to the host: a raster over a parameter
// or the output is refused with 1 and its image left alone. An owned record
// whose image the host never made (its new_world or PF_NewWorld failed) is
// freed without a host call: the host is never handed a world it did not make.
int32_t PluginHost_AE_Impl::DisposeRasterWorld(PluginRaster_API* raster) {
  PluginRaster_AE_Impl* ae = raster ? raster->GetAEImpl() : nullptr;
  if (!ae) return 0;
  if (!ae->ownsImage) return 1;
  if (!ae->world) return 0;
  if (!ae->imageMade) {
    delete ae->world;
    ae->world = nullptr;
    return 0;
  }
  const int32_t kind = PixelKindOf(ae->world);
  int32_t result = 0;
  if (UsesWorldSuite() && kind == kKindFloat) {
    worldSuite->PF_DisposeWorld(inData->effect_ref, ae->world);
  } else if (UsesWorldSuite() && kind != kKind8 && kind != kKind16) {
    return 1;
  } else {
    result = inData->utils->dispose_world(inData->effect_ref, ae->world);
  }
  delete ae->world;
  ae->world = nullptr;
  return result;
}

int32_t PluginHost_AE_Impl::ReleaseRaster(PluginRaster_API* raster) {
  DisposeRasterWorld(raster);
  delete raster;
  return 0;
}

int32_t PluginHost_AE_Impl::CheckinLayerRaster(PluginRaster_API* raster) { return ReleaseRaster(raster); }

void PluginHost_AE_Impl::RedirectOutput(PluginRaster_API* raster) {
  if (PluginRaster_AE_Impl* ae = raster ? raster->GetAEImpl() : nullptr) output = ae->world;
}

// ---------------------------------------------------------------- description

void PluginHost_AE_Impl::Describe(const PF_EffectWorld* image, bool fullRange, PluginRasterInfo* info) {
  PF_EffectWorld* world = const_cast<PF_EffectWorld*>(image);
  PF_Pixel8* p8 = world->data;
  PF_Pixel16* p16 = reinterpret_cast<PF_Pixel16*>(world->data);
  if (!IsHost(PF_FourCC("PrMr")) && inData->version.major >= 12 && inData->version.minor >= 5) {
    inData->utils->get_pixel_data8(world, nullptr, &p8);
    inData->utils->get_pixel_data16(world, nullptr, &p16);
  }
  auto setDeep = [&] { *info = PluginRasterInfo{p16, kLayout15ARGB, 0, 0, 0, 8, 0, fullRange ? 2.0f : 0.5f, 0}; };
  auto set8 = [&](int32_t layout) { *info = PluginRasterInfo{p8, layout, 0, 0, 0, 4, 0, 1.0f, 0}; };

  if (!UsesWorldSuite()) {
    // Old hosts describe every image by the output's depth; without an
    // output the image's own depth is used.
    const PF_EffectWorld* depthOf = output ? output : image;
    if (depthOf->world_flags & PF_WorldFlag_DEEP)
      setDeep();
    else
      set8(kLayout8ARGB);
  } else {
    PF_PixelFormat format = 0;
    worldSuite->PF_GetPixelFormat(image, &format);
    if (format == PF_PixelFormat_ARGB128) {
      *info = PluginRasterInfo{world->data, kLayout32ARGB, 0, 0, 0, 16, 0, 1.0f, 0};
    } else if (format == PF_PixelFormat_ARGB64) {
      setDeep();
    } else {
      set8(format == PF_PixelFormat_ARGB32 ? kLayout8ARGB : kLayout8BGRA);
    }
  }
  info->width = image->width;
  info->height = image->height;
  info->rowBytes = image->rowbytes;
  const PF_RationalScale& aspect = inData->pixel_aspect_ratio;
  info->pixelAspect = aspect.den == 0 ? 1.0f : float(aspect.num) / float(aspect.den);
}

void PluginHost_AE_Impl::DescribeParamRaster(int32_t index, PluginRasterInfo* info) {
  Describe(&params[index]->u.ld, true, info);
}

void PluginHost_AE_Impl::DescribeOutputRaster(PluginRasterInfo* info) { Describe(output, true, info); }

void PluginHost_AE_Impl::DescribeRaster(PluginRaster_API* raster, PluginRasterInfo* info) {
  if (const PluginRasterInfo* custom = raster->GetCustomDescription()) {
    *info = *custom;
  } else if (PF_EffectWorld* image = ImageOf(raster)) {
    Describe(image, false, info);
  }
}

// ---------------------------------------------------------------- layer copies

// A converted copy of parameter `index` at `time`. Null when the host refuses
// the checkout (or, with refuseEmpty, gives an empty image) or when the copy
// cannot be made; whatever was made is then released. A checked-out record
// is always checked back in; a refused checkout checked nothing out, so
// nothing goes back to the host.
PluginRaster_API* PluginHost_AE_Impl::CopyLayerAt(int32_t index, int32_t time, bool refuseEmpty) {
  PF_ParamDef record;
  std::memset(&record, 0, sizeof(record));
  const PF_Err err =
      inData->inter.checkout_param(inData->effect_ref, index, time, inData->time_step, inData->time_scale, &record);
  const bool empty = record.u.ld.width <= 0 || record.u.ld.height <= 0;
  PluginRaster_API* result = nullptr;
  if (!err && !(refuseEmpty && empty)) {
    PluginRaster_AE_Impl layer(&record.u.ld, this, false);
    PluginRasterInfo source{}, copy{};
    DescribeRaster(&layer, &source);
    int32_t newErr = 0;
    result = NewRaster(source.width, source.height, layer.GetPixelKind(), &newErr, 0);
    if (result && newErr) {
      ReleaseRaster(result);
      result = nullptr;
    }
    if (result) {
      DescribeRaster(result, &copy);
      ConvertedCopy(source, copy);
    }
  }
  if (!err) inData->inter.checkin_param(inData->effect_ref, &record);
  return result;
}

PluginRaster_API* PluginHost_AE_Impl::CopyInputLayerAt(int32_t time) {
  const int32_t clamped = time < 0 ? 0 : (time > inData->total_time ? inData->total_time : time);
  return CopyLayerAt(0, clamped, false);
}

PluginRaster_API* PluginHost_AE_Impl::CheckoutLayerRaster(int32_t index, double time, int32_t) {
  return CopyLayerAt(index, TruncToInt32(time), true);
}

PluginRaster_API* PluginHost_AE_Impl::CheckoutLayerRasterNow(int32_t index, int32_t ignored) {
  return CheckoutLayerRaster(index, inData->current_time, ignored);
}

// A frame of the input layer, `frame` counted in the effect's frames from
// the current time. With field rendering the frame is built from two field
// times, every other row taken from the later one.
PluginRaster_API* PluginHost_AE_Impl::GetLayerFrame(double frame, int32_t, bool evenRowsFromNext) {
  if (inData->field == PF_Field_FRAME) {
    const double t = GetCurrentTime(), s = GetLocalTimeStep();
    return CopyInputLayerAt(TruncToInt32((frame - t / s) * s + t));
  }
  const int32_t t0 = TruncToInt32(2.0 * inData->time_step * frame);
  PluginRaster_API* a = CopyInputLayerAt(t0);
  PluginRaster_API* b = CopyInputLayerAt(t0 + inData->time_step);
  if (a && b) {
    PluginRasterInfo into{}, from{};
    DescribeRaster(a, &into);
    DescribeRaster(b, &from);
    InterleaveRows(into, from, evenRowsFromNext);
  } else if (a) {
    ReleaseRaster(a); // half a frame is no frame
    a = nullptr;
  }
  ReleaseRaster(b);
  return a;
}

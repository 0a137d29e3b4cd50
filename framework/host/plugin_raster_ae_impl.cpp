/*
 * Answers the raster queries straight from the wrapped PF_EffectWorld (width, height, rowbytes,
 * extent hint), except the pixel kind, which it asks of the host object.
 */
#include "plugin_raster_ae_impl.h"

#include "plugin_host_ae_impl.h"

int32_t PluginRaster_AE_Impl::GetWidth() { return world->width; }
int32_t PluginRaster_AE_Impl::GetHeight() { return world->height; }
// Needs host to be set; AttachHost(nullptr) leaves it null.
int32_t PluginRaster_AE_Impl::GetPixelKind() { return host->PixelKindOf(world); }
int32_t PluginRaster_AE_Impl::GetRowBytes() { return world->rowbytes; }
// Lets code holding only the interface reach this object's AE fields without a cast.
PluginRaster_AE_Impl* PluginRaster_AE_Impl::GetAEImpl() { return this; }

// Every reserved slot answers 0.
int32_t PluginRaster_AE_Impl::RasterReservedA() { return 0; }
int32_t PluginRaster_AE_Impl::RasterReservedB() { return 0; }
int32_t PluginRaster_AE_Impl::RasterReservedC() { return 0; }
int32_t PluginRaster_AE_Impl::RasterReservedD() { return 0; }
int32_t PluginRaster_AE_Impl::RasterReservedE() { return 0; }
int32_t PluginRaster_AE_Impl::RasterReservedF() { return 0; }
int32_t PluginRaster_AE_Impl::RasterReservedG() { return 0; }
int32_t PluginRaster_AE_Impl::RasterReservedH() { return 0; }

// Keeps the host's AE implementation, reached through GetAEImpl; a null host clears the field.
void PluginRaster_AE_Impl::AttachHost(PluginHost_API* h) { host = h ? h->GetAEImpl() : nullptr; }

// The edges come from the world's extent_hint, overriding the interface defaults that span the
// whole image.
int32_t PluginRaster_AE_Impl::GetExtentTop() { return world->extent_hint.top; }
int32_t PluginRaster_AE_Impl::GetExtentLeft() { return world->extent_hint.left; }
int32_t PluginRaster_AE_Impl::GetExtentBottom() { return world->extent_hint.bottom; }
int32_t PluginRaster_AE_Impl::GetExtentRight() { return world->extent_hint.right; }

// Null, so DescribeRaster asks the host instead.
PluginRasterInfo* PluginRaster_AE_Impl::GetCustomDescription() { return nullptr; }

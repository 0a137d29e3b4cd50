// PluginRaster_AE_Impl: a raster over one of the host's images. Whether the
// image belongs to the raster is decided by the host operation that made it;
// only owned images can be disposed through the host (DisposeRasterWorld),
// and the raster's destructor never touches the image.
#pragma once

#include "plugin_raster_api.h"

class PluginHost_AE_Impl;

class PluginRaster_AE_Impl : public PluginRaster_API {
 public:
  PluginRaster_AE_Impl(PF_EffectWorld* world, PluginHost_AE_Impl* host, bool ownsImage)
      : world(world), host(host), ownsImage(ownsImage) {}

  int32_t GetWidth() override;
  int32_t GetHeight() override;
  int32_t GetPixelKind() override;
  int32_t GetRowBytes() override;
  PluginRaster_AE_Impl* GetAEImpl() override;
  int32_t RasterReservedA() override;
  int32_t RasterReservedB() override;
  int32_t RasterReservedC() override;
  int32_t RasterReservedD() override;
  int32_t RasterReservedE() override;
  int32_t RasterReservedF() override;
  int32_t RasterReservedG() override;
  int32_t RasterReservedH() override;
  void AttachHost(PluginHost_API* host) override;
  int32_t GetExtentTop() override;
  int32_t GetExtentLeft() override;
  int32_t GetExtentBottom() override;
  int32_t GetExtentRight() override;
  PluginRasterInfo* GetCustomDescription() override;

  PF_EffectWorld* world;    // null once the image was disposed
  PluginHost_AE_Impl* host; // the host object that made it
  // Set for images the raster's maker allocated (new rasters, layer copies);
  // clear over parameter, output and other borrowed images.
  bool ownsImage;
  // Of an owned image: set once the host has made it. A world the host
  // refused to make is only a zeroed record of ours, freed without a call
  // to the host, which never saw it.
  bool imageMade = false;
};

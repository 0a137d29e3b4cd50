// PluginRaster_API: the framework's handle on one image of the host (input
// layer, a layer parameter, the output, or an image the framework made).
#pragma once

#include "plugin_records.h"

#include <cstdint>

class PluginHost_API;
class PluginRaster_AE_Impl;

class PluginRaster_API {
 public:
  virtual ~PluginRaster_API() = default;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetPixelKind() = 0; // 0 = 8 bits, 1 = 16 bits, 4 = 32-bit float
  virtual int32_t GetRowBytes() = 0;
  virtual PluginRaster_AE_Impl* GetAEImpl() = 0; // the object itself, or null for other kinds
  virtual int32_t RasterReservedA() = 0;
  virtual int32_t RasterReservedB() = 0;
  virtual int32_t RasterReservedC() = 0;
  virtual int32_t RasterReservedD() = 0;
  virtual int32_t RasterReservedE() { return 0; }
  virtual int32_t RasterReservedF() { return 0; }
  virtual int32_t RasterReservedG() { return 0; }
  virtual int32_t RasterReservedH() { return 0; }
  virtual void AttachHost(PluginHost_API* host) = 0;
  virtual int32_t GetExtentTop() { return 0; }
  virtual int32_t GetExtentLeft() { return 0; }
  virtual int32_t GetExtentBottom() { return GetHeight() - 1; }
  virtual int32_t GetExtentRight() { return GetWidth() - 1; }
  // A ready description that DescribeRaster copies instead of asking the host.
  virtual PluginRasterInfo* GetCustomDescription() { return nullptr; }
};

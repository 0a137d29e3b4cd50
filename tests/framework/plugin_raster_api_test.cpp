/*
 * Checks the default methods of PluginRaster_API that do not need a host. PlainRaster fixes a
 * width of 7 and a height of 10 and leaves every other method at the base class. The test reads
 * the default extents, the description and the reserved slots.
 */
#include "plugin_raster_api.h"

#include <gtest/gtest.h>

namespace {

// A raster of another kind than the host's: only the pure operations.
class PlainRaster : public PluginRaster_API {
 public:
  int32_t GetWidth() override { return 7; }
  int32_t GetHeight() override { return 10; }
  int32_t GetPixelKind() override { return 0; }
  int32_t GetRowBytes() override { return 28; }
  PluginRaster_AE_Impl* GetAEImpl() override { return nullptr; }
  int32_t RasterReservedA() override { return 0; }
  int32_t RasterReservedB() override { return 0; }
  int32_t RasterReservedC() override { return 0; }
  int32_t RasterReservedD() override { return 0; }
  void AttachHost(PluginHost_API*) override {}
};

// Extents are inclusive, so a width of 7 and a height of 10 give right 6 and bottom 9. The default
// description is null, and the four reserved values add up to 0.
TEST(PluginRasterApi, BaseExtentsCoverTheWholeImage) {
  PlainRaster raster;
  EXPECT_EQ(raster.GetExtentTop(), 0);
  EXPECT_EQ(raster.GetExtentLeft(), 0);
  EXPECT_EQ(raster.GetExtentBottom(), 9);
  EXPECT_EQ(raster.GetExtentRight(), 6);
  EXPECT_EQ(raster.GetCustomDescription(), nullptr);
  EXPECT_EQ(raster.RasterReservedE() + raster.RasterReservedF() + raster.RasterReservedG() + raster.RasterReservedH(),
            0);
}

} // namespace

// The framework's small records shared by the host-services, raster, image
// and drawing layers.
#pragma once

#include "pf_effect.h"

#include <cstdint>

// A rectangle in 16-bit pixel coordinates, right and bottom exclusive where
// the host takes it as a PF_Rect.
struct PluginRect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// A point, vertical first: h is x, v is y.
struct PluginPoint {
  int16_t v;
  int16_t h;
};

// A moment as the host's checkout_param takes it.
struct PluginTime {
  int32_t time;
  int32_t timeStep;
  int32_t timeScale;
};

// Description of an image's memory (see PixelLayout for the layout codes).
struct PluginRasterInfo {
  void* data;            // first pixel
  int32_t layout;        // PixelLayout code
  int32_t width;         // pixels per row
  int32_t height;        // rows
  int32_t rowBytes;      // bytes from one row to the next
  int32_t bytesPerPixel; // 4, 8 or 16
  float pixelAspect;
  float valueScale; // 1.0; 2.0 or 0.5 for 16-bit images
  uint8_t flag;     // always 0
};

// An image held in a host handle, handed over to NewRasterFromHandle.
struct PluginRasterHandle {
  PF_Handle handle;
  int32_t layout;
  int32_t width;
  int32_t height;
};

// One vertex of a mask path: in-tangent, point, out-tangent.
struct PluginPathVertex {
  double tanInX, tanInY;
  double x, y;
  double tanOutX, tanOutY;
};

// The host's form of a rectangle: {left, top, right, bottom}, sign-extended.
inline PF_Rect ToPFRect(const PluginRect& r) { return PF_Rect{r.left, r.top, r.right, r.bottom}; }

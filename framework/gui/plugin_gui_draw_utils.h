// PluginGui_DrawUtils: the drawing primitives of the custom-UI layer (lines
// and curves with a pen, filled rectangles, texts, 32-bit images), drawn on
// whichever surface each call names. One stateless instance serves the whole
// process; the pen, pending path, current point and font live in the surface.
//
// Every operation that takes a surface does nothing when the surface is null
// or has no Drawbot supplier and surface (BeginDraw did not succeed). Failed
// Drawbot calls skip what depended on them; whatever was made is released.
#pragma once

#include "plugin_color.h"
#include "plugin_records.h"

#include <cstdint>

class PluginGui_AE_Impl;

// A 32-bit image: 4 bytes a pixel (blue, green, red, alpha), rows packed at
// width x 4 bytes, top row first.
struct PluginGuiImage {
  int32_t width;
  int32_t height;
  uint8_t* ownedBuffer; // null for images from NewImage; freed by DeleteImage
  uint8_t* pixels;      // not owned
};

class PluginGui_DrawUtilsApi {
 public:
  virtual void DrawImageOpaque(PluginGui_AE_Impl* surface, PluginPoint at, const PluginGuiImage* image) = 0;
  virtual void LineTo(PluginGui_AE_Impl* surface, int16_t x, int16_t y) = 0;
  virtual void MoveTo(PluginGui_AE_Impl* surface, int16_t x, int16_t y) = 0;
  virtual void SetPen(PluginGui_AE_Impl* surface, const PluginColor* color, int32_t width) = 0;
  virtual void DrawText(PluginGui_AE_Impl* surface, int32_t x, int32_t y, const char* text, const void* ignored,
                        const PluginColor* color) = 0;
  virtual void DrawImageAlpha(PluginGui_AE_Impl* surface, PluginPoint at, const PluginGuiImage* image) = 0;
  virtual void FillRect(PluginGui_AE_Impl* surface, PluginRect rect, PluginColor color) = 0;
  virtual void FillRectWithImage(PluginGui_AE_Impl* surface, PluginRect rect, PluginColor color,
                                 const PluginGuiImage* image, int32_t ignored) = 0;
  virtual PluginGuiImage* NewImage(int32_t width, int32_t height, uint8_t* pixels, const uint8_t* mask) = 0;
  virtual void DeleteImage(PluginGuiImage* image) = 0;
  virtual void CurveTo(PluginGui_AE_Impl* surface, double x0, double y0, double x1, double y1, double x2, double y2,
                       double x3, double y3) = 0;

 protected:
  ~PluginGui_DrawUtilsApi() = default; // the one instance is never deleted
};

class PluginGui_DrawUtils : public PluginGui_DrawUtilsApi {
 public:
  void DrawImageOpaque(PluginGui_AE_Impl* surface, PluginPoint at, const PluginGuiImage* image) override;
  void LineTo(PluginGui_AE_Impl* surface, int16_t x, int16_t y) override;
  void MoveTo(PluginGui_AE_Impl* surface, int16_t x, int16_t y) override;
  void SetPen(PluginGui_AE_Impl* surface, const PluginColor* color, int32_t width) override;
  void DrawText(PluginGui_AE_Impl* surface, int32_t x, int32_t y, const char* text, const void* ignored,
                const PluginColor* color) override;
  void DrawImageAlpha(PluginGui_AE_Impl* surface, PluginPoint at, const PluginGuiImage* image) override;
  void FillRect(PluginGui_AE_Impl* surface, PluginRect rect, PluginColor color) override;
  void FillRectWithImage(PluginGui_AE_Impl* surface, PluginRect rect, PluginColor color, const PluginGuiImage* image,
                         int32_t ignored) override;
  PluginGuiImage* NewImage(int32_t width, int32_t height, uint8_t* pixels, const uint8_t* mask) override;
  void DeleteImage(PluginGuiImage* image) override;
  void CurveTo(PluginGui_AE_Impl* surface, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
               double y3) override;

 private:
  void DrawImage(PluginGui_AE_Impl* surface, PluginPoint at, const PluginGuiImage* image, int32_t layout);
};

// The process-wide instance, made on first use and never freed.
PluginGui_DrawUtils* SharedDrawUtils();

// Text for the host: each byte through the runtime's multibyte conversion
// into UTF-16, at most `capacity` - 1 units and NUL-terminated; conversion
// stops at the first byte sequence that does not convert.
void TextToUtf16(const char* text, DRAWBOT_UTF16Char* out, int capacity);

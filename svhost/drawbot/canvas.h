// The pixels of a custom control during one draw event: a Cairo ARGB32 image
// the size of the control's frame, on which the Drawbot surface draws.
//
// Coordinates are window pixels, the space of the event's current_frame and
// mouse points: the frame's left and top are the image's origin, so window
// point (left + i, top + j) is the top-left corner of image pixel (i, j).
// The image starts filled with the application's background colour. Text is
// DejaVu Sans, drawn from the start of its baseline, without hinting.
#pragma once

#include <string>
#include <vector>

#include <cairo.h>

#include "canvas_image.h"
#include "drawbot_path.h"
#include "drawbot_suites.h"

namespace svhost {

class DrawbotCanvas {
 public:
  DrawbotCanvas(A_long left, A_long top, A_long width, A_long height, const DRAWBOT_ColorRGBA& background);
  ~DrawbotCanvas();
  DrawbotCanvas(const DrawbotCanvas&) = delete;
  DrawbotCanvas& operator=(const DrawbotCanvas&) = delete;

  A_long Width() const { return width_; }
  A_long Height() const { return height_; }

  void Fill(const DrawbotPath& path, const DRAWBOT_ColorRGBA& color, DRAWBOT_FillType type);
  void Stroke(const DrawbotPath& path, const DRAWBOT_ColorRGBA& color, float width);
  void PaintRect(const DRAWBOT_RectF32& rect, const DRAWBOT_ColorRGBA& color);
  void DrawText(const std::string& utf8, float size, DRAWBOT_PointF32 origin, DRAWBOT_TextAlignment alignment,
                const DRAWBOT_ColorRGBA& color);
  void DrawImage(const CanvasImage& image, DRAWBOT_PointF32 origin, float alpha);

  // Narrows the clip to the inside of the path; the bounds are in the
  // current coordinates, rounded outward.
  void Clip(const DrawbotPath& path);
  DRAWBOT_Rect32 ClipBounds();
  void Transform(const DRAWBOT_MatrixF32& matrix);

  // The drawing state (transform, clip, policies) saved and restored.
  void Push();
  bool Pop(); // false when nothing was pushed
  int Depth() const { return int(policies_.size()) - 1; }

  void SetAntiAlias(DRAWBOT_AntiAliasPolicy policy);
  DRAWBOT_AntiAliasPolicy AntiAlias() const { return policies_.back().antiAlias; }
  void SetInterpolation(DRAWBOT_InterpolationPolicy policy) { policies_.back().interpolation = policy; }
  DRAWBOT_InterpolationPolicy Interpolation() const { return policies_.back().interpolation; }

  void Flush();

  // Image pixel (x, y) as 8-bit straight colour.
  PF_Pixel PixelAt(A_long x, A_long y) const;
  // The image as PNG, each pixel a zoom x zoom square.
  std::string EncodePng(int zoom) const;

 private:
  struct Policies {
    DRAWBOT_AntiAliasPolicy antiAlias = kDRAWBOT_AntiAliasPolicy_Medium;
    DRAWBOT_InterpolationPolicy interpolation = kDRAWBOT_InterpolationPolicy_Med;
  };
  void SetSource(const DRAWBOT_ColorRGBA& color);

  A_long width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  std::vector<Policies> policies_{Policies{}};
};

} // namespace svhost

#include "plugin_gui_draw_utils.h"

#include "plugin_gui_ae_impl.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr int kTextCapacity = 1024; // UTF-16 units, terminator included
constexpr DRAWBOT_ColorRGBA kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};

bool CanDrawOn(const PluginGui_AE_Impl* surface) { return surface && surface->CanDraw(); }

} // namespace

// The one instance of the process, made on first use and kept for the life
// of the library. It holds no state, so static storage serves (nothing to
// free when the host unloads the plug-in).
PluginGui_DrawUtils* SharedDrawUtils() {
  static PluginGui_DrawUtils instance;
  return &instance;
}

void TextToUtf16(const char* text, DRAWBOT_UTF16Char* out, int capacity) {
  std::mbstate_t state{};
  size_t left = std::strlen(text);
  int n = 0;
  while (left > 0 && n < capacity - 1) {
    wchar_t wide = 0;
    const size_t used = std::mbrtowc(&wide, text, left, &state);
    if (used == 0 || used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) break;
    const uint32_t code = static_cast<uint32_t>(wide);
    if (code > 0xFFFF) {
      if (n + 2 > capacity - 1) break;
      out[n++] = static_cast<DRAWBOT_UTF16Char>(0xD800 + ((code - 0x10000) >> 10));
      out[n++] = static_cast<DRAWBOT_UTF16Char>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[n++] = static_cast<DRAWBOT_UTF16Char>(code);
    }
    text += used;
    left -= used;
  }
  out[n] = 0;
}

// ---------------------------------------------------------------- pen and path

void PluginGui_DrawUtils::SetPen(PluginGui_AE_Impl* surface, const PluginColor* color, int32_t width) {
  if (CanDrawOn(surface)) surface->SelectPen(color, width);
}

void PluginGui_DrawUtils::MoveTo(PluginGui_AE_Impl* surface, int16_t x, int16_t y) {
  if (!CanDrawOn(surface)) return;
  DRAWBOT_PathRef path = surface->GetPendingPath();
  if (!path) return;
  surface->pathSuite->MoveTo(path, x, y);
  surface->penX = x;
  surface->penY = y;
}

void PluginGui_DrawUtils::LineTo(PluginGui_AE_Impl* surface, int16_t x, int16_t y) {
  if (!CanDrawOn(surface)) return;
  DRAWBOT_PathRef path = surface->GetPendingPath();
  if (!path) return;
  surface->pathSuite->LineTo(path, x, y);
  surface->penX = x;
  surface->penY = y;
}

// Each curve starts a subpath of its own at its first point.
void PluginGui_DrawUtils::CurveTo(PluginGui_AE_Impl* surface, double x0, double y0, double x1, double y1, double x2,
                                  double y2, double x3, double y3) {
  if (!CanDrawOn(surface)) return;
  DRAWBOT_PathRef path = surface->GetPendingPath();
  if (!path) return;
  const DRAWBOT_PointF32 p1{float(x1), float(y1)}, p2{float(x2), float(y2)}, p3{float(x3), float(y3)};
  surface->pathSuite->MoveTo(path, float(x0), float(y0));
  surface->pathSuite->BezierTo(path, &p1, &p2, &p3);
  surface->penX = float(x3);
  surface->penY = float(y3);
}

// ---------------------------------------------------------------- fills and texts

// A private path and brush: the pen and the pending path stay as they are.
void PluginGui_DrawUtils::FillRect(PluginGui_AE_Impl* surface, PluginRect rect, PluginColor color) {
  if (!CanDrawOn(surface)) return;
  DRAWBOT_PathRef path = nullptr;
  DRAWBOT_BrushRef brush = nullptr;
  const DRAWBOT_ColorRGBA rgba = ToDrawbotColor(color);
  const DRAWBOT_RectF32 area = ToDrawbotRect(rect);
  PF_Err err = surface->supplierSuite->NewPath(surface->supplier, &path);
  if (err == PF_Err_NONE) err = surface->supplierSuite->NewBrush(surface->supplier, &rgba, &brush);
  if (err == PF_Err_NONE) err = surface->pathSuite->AddRect(path, &area);
  if (err == PF_Err_NONE) surface->surfaceSuite->FillPath(surface->surface, brush, path, kDRAWBOT_FillType_Winding);
  surface->Release(path);
  surface->Release(brush);
}

void PluginGui_DrawUtils::FillRectWithImage(PluginGui_AE_Impl* surface, PluginRect rect, PluginColor color,
                                            const PluginGuiImage* image, int32_t) {
  FillRect(surface, rect, color);
  DrawImageAlpha(surface, PluginPoint{rect.top, rect.left}, image);
}

// The origin is the start of the text's baseline. Without a colour the text
// is opaque white.
void PluginGui_DrawUtils::DrawText(PluginGui_AE_Impl* surface, int32_t x, int32_t y, const char* text, const void*,
                                   const PluginColor* color) {
  if (!CanDrawOn(surface) || !text) return;
  DRAWBOT_FontRef font = surface->GetDefaultFont();
  if (!font) return;
  DRAWBOT_Boolean supported = false;
  if (surface->supplierSuite->SupportsText(surface->supplier, &supported) != PF_Err_NONE || !supported) return;
  DRAWBOT_UTF16Char wide[kTextCapacity];
  TextToUtf16(text, wide, kTextCapacity);
  const DRAWBOT_ColorRGBA rgba = color ? ToDrawbotColor(*color) : kOpaqueWhite;
  DRAWBOT_BrushRef brush = nullptr;
  if (surface->supplierSuite->NewBrush(surface->supplier, &rgba, &brush) != PF_Err_NONE) return;
  const DRAWBOT_PointF32 origin{float(x), float(y)};
  surface->surfaceSuite->DrawString(surface->surface, brush, font, wide, &origin, kDRAWBOT_TextAlignment_Left,
                                    kDRAWBOT_TextTruncation_None, 0.0f);
  surface->Release(brush);
}

// ---------------------------------------------------------------- images

void PluginGui_DrawUtils::DrawImage(PluginGui_AE_Impl* surface, PluginPoint at, const PluginGuiImage* image,
                                    int32_t layout) {
  if (!CanDrawOn(surface) || !image) return;
  DRAWBOT_ImageRef drawbotImage = nullptr;
  if (surface->supplierSuite->NewImageFromBuffer(surface->supplier, image->width, image->height, image->width * 4,
                                                 layout, image->pixels, &drawbotImage) == PF_Err_NONE) {
    const DRAWBOT_PointF32 origin = ToDrawbotPoint(at);
    surface->surfaceSuite->DrawImage(surface->surface, drawbotImage, &origin, 1.0f);
  }
  surface->Release(drawbotImage);
}

// The fourth byte of each pixel is ignored: the image is opaque.
void PluginGui_DrawUtils::DrawImageOpaque(PluginGui_AE_Impl* surface, PluginPoint at, const PluginGuiImage* image) {
  DrawImage(surface, at, image, kDRAWBOT_PixelLayout_32BGR);
}

void PluginGui_DrawUtils::DrawImageAlpha(PluginGui_AE_Impl* surface, PluginPoint at, const PluginGuiImage* image) {
  DrawImage(surface, at, image, kDRAWBOT_PixelLayout_32BGRA_Premul);
}

// Each pixel's fourth byte becomes the first byte of the mask's pixel at the
// same place, or without a mask the pixel's own first byte: in the BGRA
// layout a grey level becomes the alpha.
PluginGuiImage* PluginGui_DrawUtils::NewImage(int32_t width, int32_t height, uint8_t* pixels, const uint8_t* mask) {
  PluginGuiImage* image = new PluginGuiImage{width, height, nullptr, pixels};
  const int64_t count = int64_t(width) * height;
  for (int64_t i = 0; i < count; ++i) {
    uint8_t* pixel = pixels + i * 4;
    pixel[3] = mask ? mask[i * 4] : pixel[0];
  }
  return image;
}

void PluginGui_DrawUtils::DeleteImage(PluginGuiImage* image) {
  if (!image) return;
  delete[] image->ownedBuffer;
  delete image;
}

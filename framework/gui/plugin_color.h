// PluginColor, the custom-UI layer's colour, and the Drawbot forms of the
// framework's colour, rectangle and point.
#pragma once

#include "drawbot_suites.h"
#include "plugin_records.h"

#include <cstdint>

// Three 16-bit components, 0 to 65535.
struct PluginColor {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
};

// Each component divided by 65535 in single precision; alpha 1.
inline DRAWBOT_ColorRGBA ToDrawbotColor(const PluginColor& c) {
  return DRAWBOT_ColorRGBA{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
}

// left, top, width = right - left, height = bottom - top.
inline DRAWBOT_RectF32 ToDrawbotRect(const PluginRect& r) {
  return DRAWBOT_RectF32{float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
}

// x = h, y = v.
inline DRAWBOT_PointF32 ToDrawbotPoint(const PluginPoint& p) { return DRAWBOT_PointF32{float(p.h), float(p.v)}; }

#include "image_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host.h"
#include "image/pixels.h"
#include "host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// A world with the format the host knows it by.
WorldView ViewOf(Host& host, PF_EffectWorld* world) {
  return WorldView{world, world ? host.worlds().FormatOf(*world) : 0};
}

json RectJson(const PF_Rect* r) { return r ? json{r->left, r->top, r->right, r->bottom} : json(nullptr); }

// The part of `r` (or the whole world when null) that lies inside the world.
PF_Rect ClipToWorld(const PF_Rect* r, const PF_EffectWorld* w) {
  PF_Rect whole{0, 0, w->width, w->height};
  if (!r) return whole;
  return PF_Rect{std::max(r->left, 0), std::max(r->top, 0), std::min(r->right, w->width),
                 std::min(r->bottom, w->height)};
}

// Fills the rectangle (clipped; the whole world when null) with the colour,
// or with transparent black when there is none. Worlds of every depth.
PF_Err SV_CALLCONV Fill(PF_ProgPtr ref, const PF_Pixel* color, const PF_Rect* rect, PF_EffectWorld* world) noexcept {
  return Serve(kUtilCalls, "fill", [&](HostCall& call) -> PF_Err {
    Host& host = call.host();
    const WorldView view = ViewOf(host, world);
    PF_Err err = call.Context(ref) && view.Usable() ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      const Rgba value =
          color ? Rgba{color->alpha / 255.0, color->red / 255.0, color->green / 255.0, color->blue / 255.0} : Rgba{};
      const PF_Rect r = ClipToWorld(rect, world);
      if (r.left < r.right && r.top < r.bottom) {
        // The colour's bytes in the world's format are made once, in the
        // first pixel, and copied along its row, then that row down.
        view.Write(r.left, r.top, value);
        const size_t bpp = size_t(BytesPerPixel(view.format));
        const unsigned char* first = view.At(r.left, r.top);
        for (A_long x = r.left + 1; x < r.right; ++x) std::memcpy(view.At(x, r.top), first, bpp);
        for (A_long y = r.top + 1; y < r.bottom; ++y)
          std::memcpy(view.At(r.left, y), first, size_t(r.right - r.left) * bpp);
      }
    }
    json args = {{"color", color ? json{color->alpha, color->red, color->green, color->blue} : json(nullptr)},
                 {"rect", RectJson(rect)}};
    return call.Done(err, args);
  });
}

// Copies src_r of src onto dst_r of dst (whole worlds when null), scaling by
// nearest neighbour when the two differ in size; clipped to both worlds.
// Worlds of one format are copied byte for byte, others through their
// channel values.
PF_Err SV_CALLCONV Copy(PF_ProgPtr ref, PF_EffectWorld* src, PF_EffectWorld* dst, PF_Rect* src_r,
                        PF_Rect* dst_r) noexcept {
  return Serve(kUtilCalls, "copy", [&](HostCall& call) -> PF_Err {
    Host& host = call.host();
    const WorldView from = ViewOf(host, src), to = ViewOf(host, dst);
    PF_Err err = call.Context(ref) && from.Usable() && to.Usable() ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) {
      const PF_Rect s = src_r ? *src_r : PF_Rect{0, 0, src->width, src->height};
      const PF_Rect d = dst_r ? *dst_r : PF_Rect{0, 0, dst->width, dst->height};
      const A_long sw = s.right - s.left, sh = s.bottom - s.top, dw = d.right - d.left, dh = d.bottom - d.top;
      const bool sameFormat = from.format == to.format;
      const size_t bpp = size_t(BytesPerPixel(to.format));
      if (sw > 0 && sh > 0 && dw > 0 && dh > 0) {
        const PF_Rect clip = ClipToWorld(&d, dst);
        for (A_long y = clip.top; y < clip.bottom; ++y) {
          const A_long sy = s.top + A_long(int64_t(y - d.top) * sh / dh);
          for (A_long x = clip.left; x < clip.right; ++x) {
            const A_long sx = s.left + A_long(int64_t(x - d.left) * sw / dw);
            if (!from.Contains(sx, sy)) continue;
            if (sameFormat)
              std::memmove(to.At(x, y), from.At(sx, sy), bpp);
            else
              to.Write(x, y, from.Read(sx, sy));
          }
        }
      }
    }
    return call.Done(err, {{"srcRect", RectJson(src_r)}, {"dstRect", RectJson(dst_r)}});
  });
}

PF_Err SV_CALLCONV HLStoRGBCallback(PF_ProgPtr ref, PF_HLS_Pixel hls, PF_Pixel* rgb) noexcept {
  return Serve(kUtilCalls, "HLStoRGB", [&](HostCall& call) -> PF_Err {
    PF_Err err = call.Context(ref) && rgb ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (!err) HlsToRgb(hls[0] / 65536.0, hls[1] / 65536.0, hls[2] / 65536.0, rgb);
    return call.Done(err, {{"hls", {hls[0], hls[1], hls[2]}}});
  });
}

A_u_char ToByte(double component) {
  const double v = std::floor(component * 255.0 + 0.5);
  return A_u_char(std::clamp(v, 0.0, 255.0));
}

} // namespace

// The standard HLS model: chroma C = (1 - |2L - 1|) * S; with h = H / 60
// (wrapped into 0 <= h < 6, so a full turn is hue 0) the sector is trunc(h)
// and X = C * (1 - |(h mod 2) - 1|); m = L - C / 2. Sector 0 is (C, X, 0),
// 1 (X, C, 0), 2 (0, C, X), 3 (0, X, C), 4 (X, 0, C), 5 (C, 0, X); each
// component is then floor((c + m) * 255 + 0.5), clamped to 0..255. Alpha is
// not touched: it stays as the caller handed the pixel in.
void HlsToRgb(double hue, double lightness, double saturation, PF_Pixel* rgb) {
  const double c = (1.0 - std::fabs(2.0 * lightness - 1.0)) * saturation;
  double h = std::fmod(hue / 60.0, 6.0);
  if (h < 0) h += 6.0;
  const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
  const double m = lightness - c / 2.0;
  double r = 0, g = 0, b = 0;
  switch (int(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  rgb->red = ToByte(r + m);
  rgb->green = ToByte(g + m);
  rgb->blue = ToByte(b + m);
}

void InstallImageCallbacks(PF_UtilCallbacks& utils) {
  utils.fill = Fill;
  utils.copy = Copy;
  utils.colorCB.HLStoRGB = HLStoRGBCallback;
  InstallWorldCallbacks(utils);
  InstallCompositingCallbacks(utils);
}

} // namespace svhost

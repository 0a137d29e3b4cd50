// "DRAWBOT Surface Suite" 1: drawing on the canvas of the current draw event.
#include "drawbot/drawbot_calls.h"
#include "drawbot/utf16_text.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kDRAWBOT_SurfaceSuite;
constexpr CallSite kSite = SuiteSite(kSuite, 1);

// Runs `draw` on the session when `surface` is its surface; traces the call.
template <typename Draw>
PF_Err OnSurface(const char* fn, DRAWBOT_SurfaceRef surface, json args, Draw draw) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> PF_Err {
    DrawingSession* session = ActiveDrawing();
    // A surface counts only when it equals the active session's SurfaceRef, so a surface kept from
    // an earlier draw event is refused.
    const bool ours = session && surface && session->SurfaceRef() == surface;
    // draw runs only for our own surface. Its false return (a missing pointer, an unknown or
    // wrongly typed object, an out-of-range enum) becomes BAD_CALLBACK_PARAM before or without
    // touching the canvas.
    PF_Err err = ours && draw(*session) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    args["surface"] = RefJson(surface);
    return call.Done(err, args);
  });
}

// Find returns null both for unknown references and for references of another kind, so passing a
// pen where a brush is expected fails the call.
DrawbotObject* Find(DrawingSession& s, const void* ref, DrawbotKind kind) { return s.Objects().Find(ref, kind); }

PF_Err SV_CALLCONV PushStateStack(DRAWBOT_SurfaceRef surface) noexcept {
  return OnSurface("PushStateStack", surface, json::object(),
                   [](DrawingSession& s) { return s.Canvas().Push(), true; });
}

PF_Err SV_CALLCONV PopStateStack(DRAWBOT_SurfaceRef surface) noexcept {
  // Push cannot fail, while Pop's own bool is passed through, so whether an unmatched pop fails is
  // decided by the canvas.
  return OnSurface("PopStateStack", surface, json::object(), [](DrawingSession& s) { return s.Canvas().Pop(); });
}

PF_Err SV_CALLCONV PaintRect(DRAWBOT_SurfaceRef surface, const DRAWBOT_ColorRGBA* color,
                             const DRAWBOT_RectF32* rect) noexcept {
  return OnSurface("PaintRect", surface, {{"color", ColorJson(color)}, {"rect", RectJson(rect)}},
                   [&](DrawingSession& s) {
                     // Both the color and the rectangle are required; either one null fails the
                     // call without painting.
                     if (!color || !rect) return false;
                     s.Canvas().PaintRect(*rect, *color);
                     return true;
                   });
}

PF_Err SV_CALLCONV FillPath(DRAWBOT_SurfaceRef surface, DRAWBOT_BrushRef brush, DRAWBOT_PathRef path,
                            DRAWBOT_FillType type) noexcept {
  return OnSurface("FillPath", surface, {{"brush", RefJson(brush)}, {"path", RefJson(path)}, {"fillType", type}},
                   [&](DrawingSession& s) {
                     DrawbotObject* b = Find(s, brush, DrawbotKind::Brush);
                     DrawbotObject* p = Find(s, path, DrawbotKind::Path);
                     // Only winding and even-odd are accepted; any other fill type fails before
                     // the canvas is touched.
                     const bool known = type == kDRAWBOT_FillType_Winding || type == kDRAWBOT_FillType_EvenOdd;
                     if (!b || !p || !known) return false;
                     // The brush contributes only its color to the fill.
                     s.Canvas().Fill(p->path, b->color, type);
                     return true;
                   });
}

PF_Err SV_CALLCONV StrokePath(DRAWBOT_SurfaceRef surface, DRAWBOT_PenRef pen, DRAWBOT_PathRef path) noexcept {
  return OnSurface("StrokePath", surface, {{"pen", RefJson(pen)}, {"path", RefJson(path)}}, [&](DrawingSession& s) {
    DrawbotObject* p = Find(s, pen, DrawbotKind::Pen);
    DrawbotObject* shape = Find(s, path, DrawbotKind::Path);
    if (!p || !shape) return false;
    // The pen supplies both the color and, through its size, the stroke width.
    s.Canvas().Stroke(shape->path, p->color, p->size);
    return true;
  });
}

PF_Err SV_CALLCONV Clip(DRAWBOT_SurfaceRef surface, DRAWBOT_SupplierRef supplier, DRAWBOT_PathRef path) noexcept {
  return OnSurface("Clip", surface, {{"supplier", RefJson(supplier)}, {"path", RefJson(path)}}, [&](DrawingSession& s) {
    DrawbotObject* p = Find(s, path, DrawbotKind::Path);
    // The supplier must be this session's own; the supplier is only checked and plays no other
    // part in the clip.
    if (!p || supplier != s.SupplierRef()) return false;
    s.Canvas().Clip(p->path);
    return true;
  });
}

PF_Err SV_CALLCONV GetClipBounds(DRAWBOT_SurfaceRef surface, DRAWBOT_Rect32* bounds) noexcept {
  return OnSurface("GetClipBounds", surface, json::object(), [&](DrawingSession& s) {
    // bounds receives the canvas's current clip bounds in integer coordinates (DRAWBOT_Rect32).
    if (!bounds) return false;
    *bounds = s.Canvas().ClipBounds();
    return true;
  });
}

PF_Err SV_CALLCONV Transform(DRAWBOT_SurfaceRef surface, const DRAWBOT_MatrixF32* m) noexcept {
  // The 3×3 matrix is copied into the trace row by row before the session check; a null matrix is
  // traced as null and then fails.
  json args = m ? json{{"matrix",
                        {{m->mat[0][0], m->mat[0][1], m->mat[0][2]},
                         {m->mat[1][0], m->mat[1][1], m->mat[1][2]},
                         {m->mat[2][0], m->mat[2][1], m->mat[2][2]}}}}
                : json{{"matrix", nullptr}};
  return OnSurface("Transform", surface, args, [&](DrawingSession& s) {
    if (!m) return false;
    s.Canvas().Transform(*m);
    return true;
  });
}

PF_Err SV_CALLCONV DrawString(DRAWBOT_SurfaceRef surface, DRAWBOT_BrushRef brush, DRAWBOT_FontRef font,
                              const DRAWBOT_UTF16Char* text, const DRAWBOT_PointF32* origin,
                              DRAWBOT_TextAlignment alignment, DRAWBOT_TextTruncation truncation,
                              float truncationWidth) noexcept {
  // The text is converted once, before the session check, and the same UTF-8 string feeds both the
  // trace and DrawText; a null text traces as an empty string but fails.
  const std::string utf8 = text ? Utf16ToUtf8(text) : std::string();
  return OnSurface("DrawString", surface,
                   {{"brush", RefJson(brush)},
                    {"font", RefJson(font)},
                    {"text", utf8},
                    {"origin", PointJson(origin)},
                    {"alignment", alignment},
                    {"truncation", truncation},
                    {"truncationWidth", truncationWidth}},
                   [&](DrawingSession& s) {
                     DrawbotObject* b = Find(s, brush, DrawbotKind::Brush);
                     DrawbotObject* f = Find(s, font, DrawbotKind::Font);
                     // Truncation to a width is not offered: such a call draws nothing.
                     if (!b || !f || !text || !origin || truncation != kDRAWBOT_TextTruncation_None) return false;
                     // Alignment must lie between Left and Right inclusive; any value outside
                     // fails.
                     if (alignment < kDRAWBOT_TextAlignment_Left || alignment > kDRAWBOT_TextAlignment_Right)
                       return false;
                     // The font contributes only its size and the brush only its color.
                     s.Canvas().DrawText(utf8, f->size, *origin, alignment, b->color);
                     return true;
                   });
}

PF_Err SV_CALLCONV DrawImage(DRAWBOT_SurfaceRef surface, DRAWBOT_ImageRef image, const DRAWBOT_PointF32* origin,
                             float alpha) noexcept {
  return OnSurface("DrawImage", surface, {{"image", RefJson(image)}, {"origin", PointJson(origin)}, {"alpha", alpha}},
                   [&](DrawingSession& s) {
                     DrawbotObject* i = Find(s, image, DrawbotKind::Image);
                     if (!i || !origin) return false;
                     // alpha is passed to the canvas unchecked; only the image and the origin are
                     // required.
                     s.Canvas().DrawImage(i->image, *origin, alpha);
                     return true;
                   });
}

PF_Err SV_CALLCONV SetInterpolationPolicy(DRAWBOT_SurfaceRef surface, DRAWBOT_InterpolationPolicy policy) noexcept {
  return OnSurface("SetInterpolationPolicy", surface, {{"policy", policy}}, [&](DrawingSession& s) {
    // The policy must lie between None and High inclusive, otherwise the canvas setting stays as
    // it was.
    if (policy < kDRAWBOT_InterpolationPolicy_None || policy > kDRAWBOT_InterpolationPolicy_High) return false;
    s.Canvas().SetInterpolation(policy);
    return true;
  });
}

PF_Err SV_CALLCONV GetInterpolationPolicy(DRAWBOT_SurfaceRef surface, DRAWBOT_InterpolationPolicy* policy) noexcept {
  return OnSurface("GetInterpolationPolicy", surface, json::object(), [&](DrawingSession& s) {
    if (policy) *policy = s.Canvas().Interpolation();
    // For a known surface, the getter fails only when the out pointer is null.
    return policy != nullptr;
  });
}

PF_Err SV_CALLCONV SetAntiAliasPolicy(DRAWBOT_SurfaceRef surface, DRAWBOT_AntiAliasPolicy policy) noexcept {
  return OnSurface("SetAntiAliasPolicy", surface, {{"policy", policy}}, [&](DrawingSession& s) {
    if (policy < kDRAWBOT_AntiAliasPolicy_None || policy > kDRAWBOT_AntiAliasPolicy_High) return false;
    s.Canvas().SetAntiAlias(policy);
    return true;
  });
}

PF_Err SV_CALLCONV GetAntiAliasPolicy(DRAWBOT_SurfaceRef surface, DRAWBOT_AntiAliasPolicy* policy) noexcept {
  return OnSurface("GetAntiAliasPolicy", surface, json::object(), [&](DrawingSession& s) {
    if (policy) *policy = s.Canvas().AntiAlias();
    return policy != nullptr;
  });
}

PF_Err SV_CALLCONV Flush(DRAWBOT_SurfaceRef surface) noexcept {
  // Flush cannot fail on a known surface.
  return OnSurface("Flush", surface, json::object(), [](DrawingSession& s) { return s.Canvas().Flush(), true; });
}

// The entries fill DRAWBOT_SurfaceSuite1 in declaration order, so this list must keep the suite
// struct's order.
const DRAWBOT_SurfaceSuite1 kTable = {
    PushStateStack,
    PopStateStack,
    PaintRect,
    FillPath,
    StrokePath,
    Clip,
    GetClipBounds,
    Transform,
    DrawString,
    DrawImage,
    SetInterpolationPolicy,
    GetInterpolationPolicy,
    SetAntiAliasPolicy,
    GetAntiAliasPolicy,
    Flush,
};

} // namespace

void RegisterDrawbotSurfaceSuite(SuiteRegistry& registry) {
  registry.Add(kSuite, kDRAWBOT_SurfaceSuite_Version1, &kTable);
}

} // namespace svhost

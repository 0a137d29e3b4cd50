// "DRAWBOT Supplier Suite" 1: pens, brushes, paths, the default font and
// images for the current draw event, and their release. Objects released
// twice, or never by the end of the event, are reported in the messages.
#include "drawbot/drawbot_calls.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kDRAWBOT_SupplierSuite;
constexpr CallSite kSite = SuiteSite(kSuite, 1);
// Returned by GetDefaultFontSize; NewDefaultFont takes its size from the caller instead.
constexpr float kDefaultFontSize = 11.0f;

DrawingSession* SessionOf(DRAWBOT_SupplierRef supplier) {
  DrawingSession* session = ActiveDrawing();
  // Matches only the supplier of the draw event being handled, so a supplier from an earlier event
  // resolves to null.
  return session && supplier && session->SupplierRef() == supplier ? session : nullptr;
}

// Makes an object for the supplier's draw event into *out; null on failure.
template <typename Out>
PF_Err Make(const char* fn, DRAWBOT_SupplierRef supplier, Out* out, bool valid, DrawbotObject object,
            json args) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> PF_Err {
    DrawingSession* session = SessionOf(supplier);
    // The object is built by the caller before this check, so it exists even when the call fails.
    // It enters the session's table only when the session, the out pointer and valid all hold.
    PF_Err err = session && out && valid ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // On success *out is the reference the table returned for the new object; on any failure it is
    // set to null, so a failed call never leaves a stale reference.
    if (out) *out = err == PF_Err_NONE ? static_cast<Out>(session->Objects().Add(std::move(object))) : nullptr;
    args["supplier"] = RefJson(supplier);
    args["made"] = RefJson(out ? *out : nullptr);
    return call.Done(err, args);
  });
}

// A null color leaves object.color as default-initialised. NewPen and NewBrush pass valid as false
// in that case, so such an object is discarded.
DrawbotObject Coloured(DrawbotKind kind, const DRAWBOT_ColorRGBA* color, float size) {
  DrawbotObject object;
  object.kind = kind;
  if (color) object.color = *color;
  object.size = size;
  return object;
}

PF_Err SV_CALLCONV NewPen(DRAWBOT_SupplierRef supplier, const DRAWBOT_ColorRGBA* color, float size,
                          DRAWBOT_PenRef* pen) noexcept {
  // A pen of size 0 is accepted; only a negative size or a missing color is refused.
  return Make("NewPen", supplier, pen, color && size >= 0, Coloured(DrawbotKind::Pen, color, size),
              {{"color", ColorJson(color)}, {"size", size}});
}

PF_Err SV_CALLCONV NewBrush(DRAWBOT_SupplierRef supplier, const DRAWBOT_ColorRGBA* color,
                            DRAWBOT_BrushRef* brush) noexcept {
  return Make("NewBrush", supplier, brush, color != nullptr, Coloured(DrawbotKind::Brush, color, 0),
              {{"color", ColorJson(color)}});
}

PF_Err SV_CALLCONV NewDefaultFont(DRAWBOT_SupplierRef supplier, float size, DRAWBOT_FontRef* font) noexcept {
  // A font needs a strictly positive size, so size 0 fails here although it is accepted for a pen.
  return Make("NewDefaultFont", supplier, font, size > 0, Coloured(DrawbotKind::Font, nullptr, size), {{"size", size}});
}

PF_Err SV_CALLCONV NewPath(DRAWBOT_SupplierRef supplier, DRAWBOT_PathRef* path) noexcept {
  // A path has nothing to check, so NewPath fails only on an unknown supplier or a null out
  // pointer.
  return Make("NewPath", supplier, path, true, Coloured(DrawbotKind::Path, nullptr, 0), json::object());
}

PF_Err SV_CALLCONV NewImageFromBuffer(DRAWBOT_SupplierRef supplier, A_long width, A_long height, A_long rowBytes,
                                      DRAWBOT_PixelLayout layout, const void* data, DRAWBOT_ImageRef* image) noexcept {
  DrawbotObject object;
  object.kind = DrawbotKind::Image;
  // ImageFromBuffer fills object.image, and its bool result becomes Make's valid flag, so a
  // rejected buffer yields a null image reference and BAD_CALLBACK_PARAM.
  const bool valid = ImageFromBuffer(width, height, rowBytes, layout, data, &object.image);
  return Make("NewImageFromBuffer", supplier, image, valid, std::move(object),
              {{"width", width}, {"height", height}, {"rowBytes", rowBytes}, {"layout", layout}});
}

// Answers a yes/no question about the supplier.
PF_Err Answer(const char* fn, DRAWBOT_SupplierRef supplier, DRAWBOT_Boolean* out, bool yes) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> PF_Err {
    PF_Err err = SessionOf(supplier) && out ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // The answer is true only when the call succeeds; for an unknown supplier *out is still
    // written, as false.
    if (out) *out = err == PF_Err_NONE && yes;
    return call.Done(err, {{"supplier", RefJson(supplier)}, {"answer", out ? bool(*out) : false}});
  });
}

PF_Err SV_CALLCONV SupportsText(DRAWBOT_SupplierRef supplier, DRAWBOT_Boolean* out) noexcept {
  // Each of the three capability questions answers true for any known supplier.
  return Answer("SupportsText", supplier, out, true);
}
PF_Err SV_CALLCONV SupportsPixelLayoutBGRA(DRAWBOT_SupplierRef supplier, DRAWBOT_Boolean* out) noexcept {
  return Answer("SupportsPixelLayoutBGRA", supplier, out, true);
}
PF_Err SV_CALLCONV PrefersPixelLayoutBGRA(DRAWBOT_SupplierRef supplier, DRAWBOT_Boolean* out) noexcept {
  return Answer("PrefersPixelLayoutBGRA", supplier, out, true);
}

PF_Err SV_CALLCONV GetDefaultFontSize(DRAWBOT_SupplierRef supplier, float* size) noexcept {
  return Serve(kSite, "GetDefaultFontSize", [&](HostCall& call) -> PF_Err {
    PF_Err err = SessionOf(supplier) && size ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (size && err == PF_Err_NONE) *size = kDefaultFontSize;
    // The trace reports kDefaultFontSize even when the call fails and nothing is written to *size.
    return call.Done(err, {{"supplier", RefJson(supplier)}, {"size", kDefaultFontSize}});
  });
}

PF_Err SV_CALLCONV ReleaseObject(DRAWBOT_ObjectRef object) noexcept {
  return Serve(kSite, "ReleaseObject", [&](HostCall& call) -> PF_Err {
    DrawingSession* session = ActiveDrawing();
    // kind is what the warnings name; it starts as Pen and is replaced only if ReleaseObject
    // writes it.
    DrawbotKind kind = DrawbotKind::Pen;
    const DrawbotObjects::Release outcome =
        session ? session->Objects().ReleaseObject(object, &kind) : DrawbotObjects::Release::Unknown;
    // Only a release that completes succeeds. A second release, a host-owned object or an unknown
    // reference all return BAD_CALLBACK_PARAM, and with no active session every reference counts
    // as Unknown.
    PF_Err err = outcome == DrawbotObjects::Release::Done ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // The two warnings are raised only for a double release and for a host-owned object; an
    // unknown reference fails with nothing but the trace.
    if (outcome == DrawbotObjects::Release::AlreadyReleased)
      WarnDrawbot(std::string("Drawbot ") + DrawbotKindName(kind) + " released twice");
    if (outcome == DrawbotObjects::Release::NotReleasable)
      WarnDrawbot(std::string("the host's Drawbot ") + DrawbotKindName(kind) + " was released by the plug-in");
    return call.Done(err, {{"object", RefJson(object)}});
  });
}

// The entries fill DRAWBOT_SupplierSuite1 in declaration order, so this order must follow the
// suite struct, not alphabetical or grouping order.
const DRAWBOT_SupplierSuite1 kTable = {
    NewPen,
    NewBrush,
    SupportsText,
    GetDefaultFontSize,
    NewDefaultFont,
    NewImageFromBuffer,
    NewPath,
    SupportsPixelLayoutBGRA,
    PrefersPixelLayoutBGRA,
    ReleaseObject,
};

} // namespace

void RegisterDrawbotSupplierSuite(SuiteRegistry& registry) {
  registry.Add(kSuite, kDRAWBOT_SupplierSuite_Version1, &kTable);
}

} // namespace svhost

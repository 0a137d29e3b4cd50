// "PF AE App Suite" 6: the application's interface colours, cursor and
// mouse, and redraw requests, over the host's UI state (ui/ui_state.h).
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"
#include "host/host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kPFAppSuite;
constexpr int kVersion = kPFAppSuiteVersion6;
// Traces are tagged with the app suite's name and version 6.
constexpr CallSite kSite = SuiteSite(kSuite, kVersion);

// Functions the table leaves unimplemented answer PF_Err_INVALID_CALLBACK.
PF_Err Unsupported(const char* fn) noexcept {
  return Serve(kSite, fn, [&](HostCall& call) -> PF_Err { return call.Done(PF_Err_INVALID_CALLBACK, json::object()); });
}

// Traces a colour as a [red, green, blue] array.
json ColorJson(const PF_App_Color& c) { return json{c.red, c.green, c.blue}; }

PF_Err SV_CALLCONV GetBgColor(PF_App_Color* color) noexcept {
  return Serve(kSite, "PF_AppGetBgColor", [&](HostCall& call) -> PF_Err {
    // A null output is refused but still traced, with empty arguments.
    const PF_Err err = color ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (color) *color = call.host().ui().background;
    return call.Done(err, json::object());
  });
}

PF_Err SV_CALLCONV GetColor(PF_AppColorType type, PF_App_Color* color) noexcept {
  return Serve(kSite, "PF_AppGetColor", [&](HostCall& call) -> PF_Err {
    UiState& ui = call.host().ui();
    // Each asked type is recorded, even when the call is refused for a null output.
    ui.colorsAsked.push_back(type);
    const PF_Err err = color ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (color) *color = ui.ColorOf(type);
    // The trace shows the colour ColorOf gives for the type, whether or not it was written out.
    return call.Done(err, {{"type", type}, {"color", ColorJson(ui.ColorOf(type))}});
  });
}

PF_Err SV_CALLCONV SetCursor(PF_CursorType cursor) noexcept {
  return Serve(kSite, "PF_SetCursor", [&](HostCall& call) -> PF_Err {
    UiState& ui = call.host().ui();
    // cursor keeps the latest value and cursorsSet the whole history; any cursor value is taken.
    ui.cursor = cursor;
    ui.cursorsSet.push_back(cursor);
    return call.Done(PF_Err_NONE, {{"cursor", cursor}});
  });
}

PF_Err SV_CALLCONV IsRenderEngine(PF_Boolean* renderEngine) noexcept {
  return Serve(kSite, "PF_IsRenderEngine", [&](HostCall& call) -> PF_Err {
    const PF_Err err = renderEngine ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    // Always answers 0: the host reports that it is not a render engine.
    if (renderEngine) *renderEngine = 0;
    return call.Done(err, json::object());
  });
}

PF_Err SV_CALLCONV GetMouse(PF_Point* point) noexcept {
  return Serve(kSite, "PF_GetMouse", [&](HostCall& call) -> PF_Err {
    // Read before the null check, so the trace shows the position even when the call is refused.
    const PF_Point mouse = call.host().ui().mouse;
    const PF_Err err = point ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
    if (point) *point = mouse;
    return call.Done(err, {{"h", mouse.h}, {"v", mouse.v}});
  });
}

// Recorded for the custom-UI events, which redraw what was invalidated.
PF_Err SV_CALLCONV InvalidateRect(const void* context, const PF_Rect* rect) noexcept {
  return Serve(kSite, "PF_InvalidateRect", [&](HostCall& call) -> PF_Err {
    UiState& ui = call.host().ui();
    // The rectangle is copied because the caller's pointer need not outlive the call; no rectangle
    // is kept as nullopt, and context is stored unchecked.
    ui.invalidations.push_back({context, rect ? std::optional<PF_Rect>(*rect) : std::nullopt});
    return call.Done(PF_Err_NONE,
                     {{"rect", rect ? json{rect->left, rect->top, rect->right, rect->bottom} : json(nullptr)}});
  });
}

// Slot order follows PF_AppSuite6's fields; the six implemented functions sit among stubs whose
// parameter lists match their slots.
const PF_AppSuite6 kTable = {
    GetBgColor,
    []() noexcept SV_CALLCONV { return Unsupported("reserved_1"); },
    GetColor,
    [](void*) noexcept SV_CALLCONV { return Unsupported("PF_GetPersonalInfo"); },
    [](A_long, void*, A_short*, A_short*, A_short*) noexcept SV_CALLCONV {
      return Unsupported("PF_GetFontStyleSheet");
    },
    SetCursor,
    IsRenderEngine,
    [](const A_char*, const PF_PixelFloat*, PF_Boolean, PF_PixelFloat*) noexcept SV_CALLCONV {
      return Unsupported("PF_AppColorPickerDialog");
    },
    GetMouse,
    InvalidateRect,
    [](const PF_Point*, PF_Point*) noexcept SV_CALLCONV { return Unsupported("PF_ConvertLocalToGlobal"); },
    [](A_long*) noexcept SV_CALLCONV { return Unsupported("PF_GetClickNumber"); },
};

} // namespace

void RegisterAppSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost

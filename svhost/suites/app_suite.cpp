// "PF AE App Suite" 6: the application's interface colours, cursor and
// mouse, and redraw requests, over the host's UI state (ui/ui_state.h).
#include "host/host.h"
#include "pf_suites.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kPFAppSuite;
constexpr int kVersion = kPFAppSuiteVersion6;

void Traced(const char* fn, const json& args, PF_Err err) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, args, err);
}

PF_Err Unsupported(const char* fn) {
  Traced(fn, json::object(), PF_Err_INVALID_CALLBACK);
  return PF_Err_INVALID_CALLBACK;
}

json ColorJson(const PF_App_Color& c) { return json{c.red, c.green, c.blue}; }

PF_Err GetBgColor(PF_App_Color* color) {
  const PF_Err err = color ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (color) *color = CurrentHost()->ui().background;
  Traced("PF_AppGetBgColor", json::object(), err);
  return err;
}

PF_Err GetColor(PF_AppColorType type, PF_App_Color* color) {
  UiState& ui = CurrentHost()->ui();
  ui.colorsAsked.push_back(type);
  const PF_Err err = color ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (color) *color = ui.ColorOf(type);
  Traced("PF_AppGetColor", {{"type", type}, {"color", ColorJson(ui.ColorOf(type))}}, err);
  return err;
}

PF_Err SetCursor(PF_CursorType cursor) {
  UiState& ui = CurrentHost()->ui();
  ui.cursor = cursor;
  ui.cursorsSet.push_back(cursor);
  Traced("PF_SetCursor", {{"cursor", cursor}}, PF_Err_NONE);
  return PF_Err_NONE;
}

PF_Err IsRenderEngine(PF_Boolean* renderEngine) {
  const PF_Err err = renderEngine ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (renderEngine) *renderEngine = 0;
  Traced("PF_IsRenderEngine", json::object(), err);
  return err;
}

PF_Err GetMouse(PF_Point* point) {
  const PF_Point mouse = CurrentHost()->ui().mouse;
  const PF_Err err = point ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (point) *point = mouse;
  Traced("PF_GetMouse", {{"h", mouse.h}, {"v", mouse.v}}, err);
  return err;
}

// Recorded for the custom-UI events, which redraw what was invalidated.
PF_Err InvalidateRect(const void* context, const PF_Rect* rect) {
  UiState& ui = CurrentHost()->ui();
  ui.invalidations.push_back({context, rect ? std::optional<PF_Rect>(*rect) : std::nullopt});
  Traced("PF_InvalidateRect",
         {{"rect", rect ? json{rect->left, rect->top, rect->right, rect->bottom} : json(nullptr)}}, PF_Err_NONE);
  return PF_Err_NONE;
}

const PF_AppSuite6 kTable = {
    GetBgColor,
    [] { return Unsupported("reserved_1"); },
    GetColor,
    [](void*) { return Unsupported("PF_GetPersonalInfo"); },
    [](A_long, void*, A_short*, A_short*, A_short*) { return Unsupported("PF_GetFontStyleSheet"); },
    SetCursor,
    IsRenderEngine,
    [](const A_char*, const PF_PixelFloat*, PF_Boolean, PF_PixelFloat*) {
      return Unsupported("PF_AppColorPickerDialog");
    },
    GetMouse,
    InvalidateRect,
    [](const PF_Point*, PF_Point*) { return Unsupported("PF_ConvertLocalToGlobal"); },
    [](A_long*) { return Unsupported("PF_GetClickNumber"); },
};

} // namespace

void RegisterAppSuite(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost

// "PF AE App Suite" 6, the part the custom controls of the effect panel use:
// the application's colours and invalidating a control so that the host
// redraws it. Its other functions answer PF_Err_INVALID_CALLBACK.
#include "host/host.h"
#include "suites.h"

namespace svhost {

namespace {

using nlohmann::json;

constexpr const char* kSuite = kPFAppSuite;
constexpr int kVersion = kPFAppSuiteVersion6;
constexpr PF_AppColorType kBackgroundColorType = 0;

json ColorJson(const PF_App_Color& c) { return json::array({c.red, c.green, c.blue}); }

PF_Err GetBgColor(PF_App_Color* color) {
  Host& host = *CurrentHost();
  const PF_Err err = color ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (color) *color = host.ui().background;
  host.TraceCall("suite", kSuite, kVersion, "PF_AppGetBgColor", {{"color", ColorJson(host.ui().background)}}, err);
  return err;
}

PF_Err GetColor(PF_AppColorType type, PF_App_Color* color) {
  Host& host = *CurrentHost();
  const PF_Err err = color && type == kBackgroundColorType ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (color && err == PF_Err_NONE) *color = host.ui().background;
  host.TraceCall("suite", kSuite, kVersion, "PF_AppGetColor",
                 {{"type", type}, {"color", err == PF_Err_NONE ? ColorJson(*color) : json(nullptr)}}, err);
  return err;
}

// The whole control (no rectangle) or a part of it: the host redraws the
// control after the event either way.
PF_Err InvalidateRect(const void* context, const PF_Rect* rect) {
  Host& host = *CurrentHost();
  const PF_Err err = context ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
  if (!err) ++host.ui().invalidations;
  host.TraceCall("suite", kSuite, kVersion, "PF_InvalidateRect",
                 {{"rect", rect ? json::array({rect->left, rect->top, rect->right, rect->bottom}) : json(nullptr)}},
                 err);
  return err;
}

PF_Err Unsupported(const char* fn) {
  CurrentHost()->TraceCall("suite", kSuite, kVersion, fn, json::object(), PF_Err_INVALID_CALLBACK);
  return PF_Err_INVALID_CALLBACK;
}

const PF_AppSuite6 kTable = {
    GetBgColor,
    [] { return Unsupported("reserved_1"); },
    GetColor,
    [](void*) { return Unsupported("PF_GetPersonalInfo"); },
    [](A_long, void*, A_short*, A_short*, A_short*) { return Unsupported("PF_GetFontStyleSheet"); },
    [](PF_CursorType) { return Unsupported("PF_SetCursor"); },
    [](PF_Boolean*) { return Unsupported("PF_IsRenderEngine"); },
    [](const A_char*, const PF_PixelFloat*, PF_Boolean, PF_PixelFloat*) {
      return Unsupported("PF_AppColorPickerDialog");
    },
    [](PF_Point*) { return Unsupported("PF_GetMouse"); },
    InvalidateRect,
    [](const PF_Point*, PF_Point*) { return Unsupported("PF_ConvertLocalToGlobal"); },
    [](A_long*) { return Unsupported("PF_GetClickNumber"); },
};

} // namespace

void RegisterAppSuitePanel(SuiteRegistry& registry) { registry.Add(kSuite, kVersion, &kTable); }

} // namespace svhost

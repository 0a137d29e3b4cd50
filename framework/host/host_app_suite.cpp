// PluginHost_AE_Impl: cursor, application colours and the mouse, through
// "PF AE App Suite" 6 acquired once around each use. Errors of the host's own
// calls are not passed on once the suite was acquired.
#include "plugin_host_ae_impl.h"

#include "suite_acquire.h"

namespace {

const char* const kAppSuiteAcquireText = "Failed to acquire PFAppSuite4.";
const char* const kAppSuiteReleaseText = "Failed to release PFAppSuite4.";

template <typename Use>
PF_Err WithAppSuite(PF_InData* in, PF_OutData* out, Use use) {
  const void* suite = nullptr;
  const PF_Err err = AcquireSuiteOnce(in, out, kPFAppSuite, kPFAppSuiteVersion6, kAppSuiteAcquireText, &suite);
  if (err) return err;
  use(*static_cast<const PF_AppSuite6*>(suite));
  ReleaseSuiteOnce(in, out, kPFAppSuite, kPFAppSuiteVersion6, kAppSuiteReleaseText);
  return PF_Err_NONE;
}

// The framework's kinds 0, 1, 2 as the host's codes; false for other kinds.
bool MapKind(int32_t kind, const int32_t (&codes)[3], int32_t* code) {
  if (kind < 0 || kind > 2) return false;
  *code = codes[kind];
  return true;
}

constexpr int32_t kCursorCodes[3] = {PF_Cursor_ARROW, PF_Cursor_WATCH_N_WAIT, PF_Cursor_FINGER_POINTER};
constexpr int32_t kColorTypes[3] = {0, 6, 5};

} // namespace

PF_Err PluginHost_AE_Impl::SetCursor(int32_t kind) {
  int32_t code = 0;
  if (!MapKind(kind, kCursorCodes, &code)) return 1;
  return WithAppSuite(inData, outData, [code](const PF_AppSuite6& app) { app.PF_SetCursor(code); });
}

PF_Err PluginHost_AE_Impl::GetAppColor(int32_t kind, int32_t* red, int32_t* green, int32_t* blue) {
  int32_t type = 0;
  if (!MapKind(kind, kColorTypes, &type)) return 1;
  return WithAppSuite(inData, outData, [&](const PF_AppSuite6& app) {
    PF_App_Color color{};
    app.PF_AppGetColor(type, &color);
    *red = color.red >> 8;
    *green = color.green >> 8;
    *blue = color.blue >> 8;
  });
}

PF_Err PluginHost_AE_Impl::GetMousePosition(int32_t* x, int32_t* y) {
  return WithAppSuite(inData, outData, [&](const PF_AppSuite6& app) {
    PF_Point point{};
    app.PF_GetMouse(&point);
    *x = point.h;
    *y = point.v;
  });
}

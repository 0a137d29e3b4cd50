/*
 * Holds one process-wide current surface and its draw utilities, so free drawing functions can
 * reach them without taking them as arguments. CurrentGuiScope sets both from a surface for the
 * span of a drawing and its destructor clears both. It clears rather than restores, so after an
 * inner nested scope ends nothing is current. Each Gui* draw call does nothing unless both are
 * set.
 */
#include "gui_context.h"

#include "plugin_gui_ae_impl.h"
#include "plugin_gui_draw_utils.h"

namespace {

PluginGui_AE_Impl* g_currentGui = nullptr;
PluginGui_DrawUtils* g_currentDrawUtils = nullptr;

// Half of the 16-bit range: the grey given when no host colour can be read.
constexpr uint16_t kMidGrey = 0x8000;

bool HasContext() { return g_currentGui && g_currentDrawUtils; }

} // namespace

void SetCurrentGui(PluginGui_AE_Impl* surface) { g_currentGui = surface; }
void SetCurrentDrawUtils(PluginGui_DrawUtils* utils) { g_currentDrawUtils = utils; }
PluginGui_AE_Impl* GetCurrentGui() { return g_currentGui; }
PluginGui_DrawUtils* GetCurrentDrawUtils() { return g_currentDrawUtils; }

CurrentGuiScope::CurrentGuiScope(PluginGui_AE_Impl& surface) {
  SetCurrentGui(&surface);
  SetCurrentDrawUtils(surface.GetDrawUtils());
}

CurrentGuiScope::~CurrentGuiScope() {
  SetCurrentGui(nullptr);
  SetCurrentDrawUtils(nullptr);
}

void GuiFillRect(PluginRect rect, PluginColor color) {
  if (HasContext()) g_currentDrawUtils->FillRect(g_currentGui, rect, color);
}

void GuiFrameRect(PluginRect rect, PluginColor color) {
  if (!HasContext()) return;
  PluginGui_DrawUtils& draw = *g_currentDrawUtils;
  draw.SetPen(g_currentGui, &color, 1);
  draw.MoveTo(g_currentGui, rect.left, rect.top);
  draw.LineTo(g_currentGui, rect.right, rect.top);
  draw.LineTo(g_currentGui, rect.right, rect.bottom);
  draw.LineTo(g_currentGui, rect.left, rect.bottom);
  // The fourth line returns to the first corner to close the outline.
  draw.LineTo(g_currentGui, rect.left, rect.top);
}

void GuiDrawLine(int x1, int y1, int x2, int y2, PluginColor color) {
  if (!HasContext()) return;
  PluginGui_DrawUtils& draw = *g_currentDrawUtils;
  draw.SetPen(g_currentGui, &color, 1);
  draw.MoveTo(g_currentGui, static_cast<int16_t>(x1), static_cast<int16_t>(y1));
  draw.LineTo(g_currentGui, static_cast<int16_t>(x2), static_cast<int16_t>(y2));
}

void GuiDrawText(int x, int y, PluginColor color, const char* text) {
  if (HasContext()) g_currentDrawUtils->DrawText(g_currentGui, x, y, text, nullptr, &color);
}

// The host's 8-bit components go into the high byte of each 16-bit one.
void GuiGetBackgroundColor(PluginColor* color) {
  *color = PluginColor{kMidGrey, kMidGrey, kMidGrey};
  // Only the surface is needed here, not the draw utilities.
  if (!g_currentGui) return;
  int32_t red = 0, green = 0, blue = 0;
  // A nonzero result keeps the mid grey; on success 255 becomes 65280.
  if (g_currentGui->GetAppColor(0, &red, &green, &blue) != 0) return;
  *color = PluginColor{static_cast<uint16_t>(red * 256), static_cast<uint16_t>(green * 256),
                       static_cast<uint16_t>(blue * 256)};
}

// The current drawing context: the surface and drawing-utilities instance of
// the draw event being handled, published for the effects' drawing code. Both
// are null outside a draw event, and the Gui* functions then do nothing.
#pragma once

#include "plugin_color.h"
#include "plugin_records.h"

class PluginGui_AE_Impl;
class PluginGui_DrawUtils;

void SetCurrentGui(PluginGui_AE_Impl* surface);
void SetCurrentDrawUtils(PluginGui_DrawUtils* utils);
PluginGui_AE_Impl* GetCurrentGui();
PluginGui_DrawUtils* GetCurrentDrawUtils();

// Publishes a draw event's surface and its drawing utilities for the length
// of a scope, and clears both on every way out of it, so that an exception
// from the drawing (DRAWBOT_Exception) leaves no pointer to a surface gone.
class CurrentGuiScope {
 public:
  explicit CurrentGuiScope(PluginGui_AE_Impl& surface);
  ~CurrentGuiScope();
  CurrentGuiScope(const CurrentGuiScope&) = delete;
  CurrentGuiScope& operator=(const CurrentGuiScope&) = delete;
};

// Fills the rectangle (right and bottom exclusive).
void GuiFillRect(PluginRect rect, PluginColor color);
// Outlines the rectangle with a 1-pixel pen: one path around its four
// corners, from (left, top) back to (left, top).
void GuiFrameRect(PluginRect rect, PluginColor color);
// A line with a 1-pixel pen; coordinates are cut to 16 bits.
void GuiDrawLine(int x1, int y1, int x2, int y2, PluginColor color);
// A text whose baseline starts at (x, y).
void GuiDrawText(int x, int y, PluginColor color, const char* text);
// The application's background colour in 16 bits a component; mid grey
// (0x8000 each) outside a draw event or when the host cannot tell.
void GuiGetBackgroundColor(PluginColor* color);

// What the host's user interface holds besides the project: the
// application's colours, cursor, mouse and current tool, what effects asked
// of it through "PF AE App Suite" (colours, cursors, regions to redraw), a
// mouse button held down on a custom control, and the draw event being
// handled. The custom-UI events read and honour it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "pf_effect.h"
#include "pf_suites.h"

namespace svhost {

class DrawingSession;
struct EffectInstance;

// A press on a custom control, from its click event to the release.
struct MousePress {
  EffectInstance* instance = nullptr;
  bool sendDrag = false;           // the click event asked for drag events
  intptr_t continueRefcon[4] = {}; // handed back with each drag event
};

// 8-bit components as the application's 16-bit ones (x 257: 255 is 65535).
constexpr A_u_short AppComponent(int c8) { return A_u_short(c8 * 257); }

struct UiState {
  // The interface colours by type, 16 bits per component; a type without
  // its own entry has the background colour, a dark interface grey.
  PF_App_Color background{AppComponent(35), AppComponent(35), AppComponent(35)};
  std::map<PF_AppColorType, PF_App_Color> colors;
  std::vector<PF_AppColorType> colorsAsked; // every PF_AppGetColor, in order

  PF_CursorType cursor = PF_Cursor_ARROW;
  std::vector<PF_CursorType> cursorsSet; // every PF_SetCursor, in order

  PF_Point mouse{0, 0}; // where PF_GetMouse finds it
  PF_SuiteTool currentTool = PF_SuiteTool_ARROW;

  // Every PF_InvalidateRect of the current event: the context it named and
  // the rectangle, none meaning the whole context.
  struct Invalidation {
    const void* context;
    std::optional<PF_Rect> rect;
  };
  std::vector<Invalidation> invalidations;

  std::optional<MousePress> press;
  DrawingSession* drawing = nullptr; // the draw event being handled, else null
  uintptr_t nextDrawbotNumber = 0x1000;

  PF_App_Color ColorOf(PF_AppColorType type) const {
    auto it = colors.find(type);
    return it == colors.end() ? background : it->second;
  }
};

} // namespace svhost

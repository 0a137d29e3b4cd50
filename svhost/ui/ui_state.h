// What the host's user interface holds besides the project: the application's
// colours and current tool, a mouse button held down on a custom control,
// the draw event being handled and the redraw requests of the current event.
#pragma once

#include <cstdint>
#include <optional>

#include "pf_suites.h"

namespace svhost {

class DrawingSession;
struct EffectInstance;

// A press on a custom control, from its click event to the release.
struct MousePress {
  EffectInstance* instance = nullptr;
  bool sendDrag = false;             // the click event asked for drag events
  intptr_t continueRefcon[4] = {};   // handed back with each drag event
};

// 8-bit components as the application's 16-bit ones (x 257: 255 is 65535).
constexpr A_u_short AppComponent(int c8) { return A_u_short(c8 * 257); }

struct UiState {
  PF_App_Color background{AppComponent(35), AppComponent(35), AppComponent(35)};
  PF_SuiteTool currentTool = PF_SuiteTool_ARROW;
  std::optional<MousePress> press;
  DrawingSession* drawing = nullptr; // the draw event being handled, else null
  int invalidations = 0;             // PF_InvalidateRect calls during the current event
  uintptr_t nextDrawbotNumber = 0x1000;
};

} // namespace svhost

// What the host's user interface shows and what effects asked of it through
// "PF AE App Suite": the cursor, the mouse, the interface colours, and the
// regions effects asked to redraw. The custom-UI events read and honour it.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "pf_effect.h"
#include "pf_suites.h"

namespace svhost {

struct UiState {
  // The interface colours by type, 16 bits per component; a type without
  // its own entry has the background colour, a dark interface grey.
  PF_App_Color background{35 * 257, 35 * 257, 35 * 257};
  std::map<PF_AppColorType, PF_App_Color> colors;
  std::vector<PF_AppColorType> colorsAsked; // every PF_AppGetColor, in order

  PF_CursorType cursor = PF_Cursor_ARROW;
  std::vector<PF_CursorType> cursorsSet; // every PF_SetCursor, in order

  PF_Point mouse{0, 0}; // where PF_GetMouse finds it

  // Every PF_InvalidateRect: the context it named and the rectangle, none
  // meaning the whole context.
  struct Invalidation {
    const void* context;
    std::optional<PF_Rect> rect;
  };
  std::vector<Invalidation> invalidations;

  PF_App_Color ColorOf(PF_AppColorType type) const {
    auto it = colors.find(type);
    return it == colors.end() ? background : it->second;
  }
};

} // namespace svhost

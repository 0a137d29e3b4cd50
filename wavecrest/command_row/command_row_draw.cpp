// Drawing the command row through the current drawing context.
#include "command_row.h"

#include "apply_button.h"
#include "gui_context.h"
#include "param_ids.h"
#include "param_read.h"
#include "push_button.h"
#include "row_layout.h"
#include "sequence_data.h"

namespace wavecrest {

namespace {

// The labels of the range indicators, indexed by range in DrawCommandRow; one string is needed for
// each of the kRangeCount ranges.
constexpr const char* kIndicatorTexts[kRangeCount] = {"1", "2", "3"};

// Reads the background from the current drawing context on every call, so a surface must already
// be current, as Draw arranges.
RowColors CurrentColors() {
  PluginColor bg;
  GuiGetBackgroundColor(&bg);
  return ColorsFrom(bg);
}

bool RangeActive(PF_ParamDef* params[], int r) { return CheckboxValue(params, RangeParam(r, kRange1Active)); }

} // namespace

// The face is filled first and the edge drawn last, so the border lies over the text. For example,
// x = 100 and dx = 15 give tx = 111, or 112 while pressed.
void DrawButton(int state, int x, int y, int width, int height, int dx, int dy, const char* text) {
  const RowColors c = CurrentColors();
  const ButtonEdgeColors edge{c.light, c.dark, c.face};
  const PushButtonBox box{x, y, width, height};
  GuiFillButtonFace(box, edge);
  const int pressed = state == kApplyPressed ? 1 : 0;
  const int tx = x + dx - 4 + pressed, ty = y + dy + pressed;
  if (state == kApplyDisabled) { // engraved
    GuiDrawText(tx + 1, ty + 1, c.light, text);
    GuiDrawText(tx, ty, c.dark, text);
  } else {
    GuiDrawText(tx, ty, c.buttonText, text);
  }
  GuiDrawButtonEdge(box, pressed != 0, edge);
}

void DrawRangeIndicator(int state, int x, int y, const char* text) {
  const RowColors c = CurrentColors();
  // PluginRect takes top, left, bottom, right in that order, so this is a 10 x 10 box at (x, y).
  const PluginRect box{int16_t(y), int16_t(x), int16_t(y + kIndicatorSize), int16_t(x + kIndicatorSize)};
  // The frame is drawn in the background colour, so no border shows.
  if (state == 2) { // inactive: engraved text, no box
    GuiDrawText(x + 2, y + 12, c.light, text);
    GuiDrawText(x + 1, y + 11, c.dark, text);
    GuiFrameRect(box, c.background);
  } else {
    GuiDrawText(x + 1, y + 11, c.black, text);
    GuiFrameRect(box, c.black);
  }
}

void DrawCommandRow(PF_InData* in_data, PF_ParamDef* params[], PluginGui_API& surface, PF_EventExtra* extra) {
  SequenceDataLock<SpectrumSequenceData> lock(in_data);
  SpectrumSequenceData* data = lock.Get();
  bool active[kRangeCount];
  bool anyActive = false;
  // The store is the left operand of ||, so it runs for every range and no short-circuit can skip
  // it.
  for (int r = 0; r < kRangeCount; ++r) anyActive = (active[r] = RangeActive(params, r)) || anyActive;
  // Settled before applyState is read below, so the button is drawn in its settled state; without
  // a record the button is drawn as normal.
  if (data) SettleApply(*data, anyActive);

  PluginRect frame;
  surface.GetFrameRect(&frame);
  const RowLayout layout = LayoutOf(frame);
  // The whole frame is cleared first, so nothing from the last draw shows through.
  GuiFillRect(frame, CurrentColors().background);
  const int state = data ? data->applyState : kApplyNormal;
  DrawButton(state, ApplyLeft(layout), ApplyTop(layout), kApplyWidth, kApplyHeight, kApplyTextDx, kApplyTextDy,
             "Apply");
  for (int r = 0; r < kRangeCount; ++r)
    DrawRangeIndicator(active[r] ? 1 : 2, IndicatorLeft(layout, r), IndicatorTop(layout), kIndicatorTexts[r]);
  extra->evt_out_flags = PF_EO_HANDLED_EVENT;
}

} // namespace wavecrest

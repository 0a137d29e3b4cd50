#include "button_logic.h"

namespace ripplefold {

namespace {

constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 13;
constexpr int kRepeatFromCenter = -25;
constexpr int kCleanFromCenter = 27;

uint16_t Lighter(uint16_t c) { return c + 0x5000 >= 0xFFFF ? 0xFFFF : uint16_t(c + 0x5000); }
uint16_t Darker(uint16_t c, int by) { return int(c) - by > 0 ? uint16_t(c - by) : 0; }

PluginColor Each(const PluginColor& c, uint16_t (*f)(uint16_t)) { return {f(c.red), f(c.green), f(c.blue)}; }

bool Inside(const ButtonBox& b, int h, int v) { return InHitRangeH(b, h) && InHitRangeV(b, v); }

// One button's drag: pressed while the pointer is inside, up outside; a
// release outside stops tracking. True when the look changed.
bool FollowPointer(int32_t& state, int32_t& tracked, bool inside, bool last) {
  const int32_t look = inside ? kButtonPressed : kButtonUp;
  const bool changed = state != look;
  state = look;
  if (!inside && last) tracked = kTrackNone;
  return changed;
}

} // namespace

ButtonRow LayoutButtons(const PF_Rect& frame) {
  const int cx = (frame.left + frame.right) / 2;
  const int top = frame.top + 1;
  return ButtonRow{{cx + kRepeatFromCenter, top, kButtonWidth, kButtonHeight, 11, 12, "Repeat"},
                   {cx + kCleanFromCenter, top, kButtonWidth, kButtonHeight, 13, 12, "Clean"}};
}

bool InHitRangeH(const ButtonBox& b, int h) { return b.left < h && h < b.left + b.width; }
bool InHitRangeV(const ButtonBox& b, int v) { return b.top < v && v < b.top + b.height; }

ButtonColors ColorsFrom(const PluginColor& bg) {
  return ButtonColors{Each(bg, Lighter), Each(bg, [](uint16_t c) { return Darker(c, 0x7F00); }),
                      Each(bg, [](uint16_t c) { return Darker(c, 0x1F00); }), PluginColor{0, 0, 0}};
}

bool ClickButtons(ReplicaSequenceData& data, const ButtonRow& row, int h) {
  if (InHitRangeH(row.repeat, h)) {
    data.repeatState = kButtonPressed;
    data.trackedButton = kTrackRepeat;
    return true;
  }
  if (InHitRangeH(row.clean, h)) {
    data.cleanState = kButtonPressed;
    data.trackedButton = kTrackClean;
    return true;
  }
  data.trackedButton = kTrackNone;
  return false;
}

DragOutcome DragButtons(ReplicaSequenceData& data, const ButtonRow& row, int h, int v, bool last) {
  DragOutcome out;
  if (data.trackedButton == kTrackRepeat) {
    const bool inside = Inside(row.repeat, h, v);
    if (inside && last) {
      data.repeatState = kButtonUp;
      data.trackedButton = kTrackNone;
      data.runMarker = kRunMarkerRunning;
      out.run = ButtonRun::Repeat;
    } else {
      out.redraw = FollowPointer(data.repeatState, data.trackedButton, inside, last);
    }
  }
  if (data.trackedButton == kTrackClean) {
    const bool inside = Inside(row.clean, h, v);
    if (inside && last) {
      data.cleanState = kButtonUp;
      data.trackedButton = kTrackNone;
      out.run = ButtonRun::Clean;
    } else {
      out.redraw = FollowPointer(data.cleanState, data.trackedButton, inside, last) || out.redraw;
    }
  }
  return out;
}

void SettleForDraw(ReplicaSequenceData& data) {
  if (data.trackedButton != kTrackNone) return;
  data.repeatState = kButtonUp;
  data.cleanState = kButtonUp;
}

} // namespace ripplefold

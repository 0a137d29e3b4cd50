// The command row's geometry, colours and the "Apply" button's transitions,
// without a host.
#include <gtest/gtest.h>

#include "command_row/apply_button.h"
#include "command_row/row_layout.h"

using namespace wavecrest;

namespace {

// True only when red, green and blue all equal v, which is how each grey case below is checked.
bool Same(const PluginColor& a, uint16_t v) { return a.red == v && a.green == v && a.blue == v; }

// Starts from the initialised record, then overrides the Apply state and the tracked button.
SpectrumSequenceData Record(int32_t state, int32_t tracked) {
  SpectrumSequenceData d;
  InitSequenceData(&d);
  d.applyState = state;
  d.trackedButton = tracked;
  return d;
}

} // namespace

TEST(CommandRowLayout, ColoursFromTheBackground) {
  struct Case {
    uint16_t bg, light, dark, face;
  } cases[] = {
      {0x2300, 0x7300, 0x0000, 0x0400}, // dark stops at 0
      {0x8000, 0xD000, 0x0100, 0x6100},
      {0xC000, 0xFFFF, 0x4100, 0xA100}, // light stops at 0xFFFF
      {0x1000, 0x6000, 0x0000, 0x0000},
  };
  // Per channel, light is bg + 0x5000 capped at 0xFFFF, dark is bg - 0x7F00 and face is bg -
  // 0x1F00, both floored at 0: 0x8000 gives 0xD000, 0x0100 and 0x6100.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bg);
    const RowColors colors = ColorsFrom(PluginColor{c.bg, c.bg, c.bg});
    EXPECT_TRUE(Same(colors.background, c.bg));
    EXPECT_TRUE(Same(colors.light, c.light));
    EXPECT_TRUE(Same(colors.dark, c.dark));
    EXPECT_TRUE(Same(colors.face, c.face));
    EXPECT_TRUE(Same(colors.buttonText, 0xB400));
    EXPECT_TRUE(Same(colors.black, 0));
  }
  // Each channel is worked out on its own: 0x0100, 0x8000 and 0xF000 give light 0x5100, 0xD000 and
  // the capped 0xFFFF.
  const RowColors mixed = ColorsFrom(PluginColor{0x0100, 0x8000, 0xF000});
  EXPECT_EQ(mixed.light.red, 0x5100);
  EXPECT_EQ(mixed.light.green, 0xD000);
  EXPECT_EQ(mixed.light.blue, 0xFFFF);
}

TEST(CommandRowLayout, HalfIsCountedFromTheWindowOrigin) {
  struct Case {
    PluginRect frame; // top, left, bottom, right
    int top, half;
  } cases[] = {
      {{0, 0, 15, 300}, 0, 150},
      {{200, 10, 215, 310}, 200, 150}, // not 10 + 150
      {{0, 5, 15, 300}, 0, 147},
      {{0, 301, 15, 0}, 0, -150}, // truncation toward zero
  };
  // Half is (right - left) / 2 truncated toward zero and not shifted by left: 295 / 2 gives 147
  // and -301 / 2 gives -150; top is the frame's top.
  for (const auto& c : cases) {
    const RowLayout l = LayoutOf(c.frame);
    EXPECT_EQ(l.top, c.top);
    EXPECT_EQ(l.half, c.half);
  }
  // From top 200 and half 150: Apply starts at half, one row below top, and the three range
  // indicators start at half - 45 + 12 * i, three rows below top.
  const RowLayout l{200, 150};
  EXPECT_EQ(ApplyLeft(l), 150);
  EXPECT_EQ(ApplyTop(l), 201);
  EXPECT_EQ(IndicatorLeft(l, 0), 105);
  EXPECT_EQ(IndicatorLeft(l, 1), 117);
  EXPECT_EQ(IndicatorLeft(l, 2), 129);
  EXPECT_EQ(IndicatorTop(l), 203);
}

TEST(CommandRowLayout, HitAreasOfClickAndDrag) {
  const RowLayout l{200, 150};
  struct Case {
    int h, v;
    bool click, drag;
  } cases[] = {
      {150, 207, false, false}, {151, 207, true, true},  {199, 207, true, true}, {200, 207, false, false},
      {160, 201, true, false},  {160, 202, true, true},  {160, 213, true, true}, {160, 214, true, false},
      {160, 0, true, false},    {160, 400, true, false},
  };
  // Click tests only the column, 151 to 199 (strictly between half and half + 50); drag also needs
  // rows 202 to 213, that is top + 2 to top + 13.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
    EXPECT_EQ(InApplyClickArea(l, c.h), c.click);
    // PluginPoint takes v before h.
    EXPECT_EQ(InApplyDragArea(l, PluginPoint{int16_t(c.v), int16_t(c.h)}), c.drag);
  }
}

TEST(ApplyButton, PressTracksOnlyAnEnabledButtonInItsColumn) {
  const RowLayout l{0, 150};
  struct Case {
    const char* name;
    int32_t state, tracked;
    int h;
    bool drags;
    int32_t stateAfter, trackedAfter;
  } cases[] = {
      {"normal, in the column", kApplyNormal, 0, 160, true, kApplyPressed, 1},
      {"normal, left of it", kApplyNormal, 0, 150, false, kApplyNormal, 0},
      {"disabled, in the column", kApplyDisabled, 0, 160, false, kApplyDisabled, 0},
      {"left over tracking, outside", kApplyPressed, 1, 10, false, kApplyPressed, 0},
  };
  // Only an enabled button pressed in its column becomes pressed and tracked and asks for drags; a
  // press outside clears left-over tracking but leaves the state as it was.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpectrumSequenceData d = Record(c.state, c.tracked);
    EXPECT_EQ(PressApply(d, l, c.h), c.drags);
    EXPECT_EQ(d.applyState, c.stateAfter);
    EXPECT_EQ(d.trackedButton, c.trackedAfter);
  }
}

TEST(ApplyButton, DragFollowsTheMouseAndTheReleaseDecides) {
  const RowLayout l{0, 150};
  const PluginPoint on{7, 160}, off{7, 100};
  struct Case {
    const char* name;
    int32_t state, tracked;
    PluginPoint mouse;
    bool last;
    int32_t stateAfter, trackedAfter;
    bool changed, apply;
  } cases[] = {
      {"pressed, leaves", kApplyPressed, 1, off, false, kApplyNormal, 1, true, false},
      {"normal, returns", kApplyNormal, 1, on, false, kApplyPressed, 1, true, false},
      {"pressed, stays", kApplyPressed, 1, on, false, kApplyPressed, 1, false, false},
      {"normal, stays away", kApplyNormal, 1, off, false, kApplyNormal, 1, false, false},
      {"released over it", kApplyPressed, 1, on, true, kApplyNormal, 0, false, true},
      {"released over it from away", kApplyNormal, 1, on, true, kApplyNormal, 0, false, true},
      {"released away while pressed", kApplyPressed, 1, off, true, kApplyNormal, 0, true, false},
      {"released away", kApplyNormal, 1, off, true, kApplyNormal, 0, false, false},
      {"not tracked", kApplyPressed, 0, on, true, kApplyPressed, 0, false, false},
  };
  // Before the last event, the state follows the drag area and changed marks each flip; on
  // release, tracking ends, the state returns to normal, apply follows only the position, and
  // changed is set only when a pressed look is dropped; untracked, nothing moves.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpectrumSequenceData d = Record(c.state, c.tracked);
    const DragOutcome o = TrackApply(d, l, c.mouse, c.last);
    EXPECT_EQ(d.applyState, c.stateAfter);
    EXPECT_EQ(d.trackedButton, c.trackedAfter);
    EXPECT_EQ(o.changed, c.changed);
    EXPECT_EQ(o.apply, c.apply);
  }
}

TEST(ApplyButton, SettlesFromTheRangesUnlessTracked) {
  // Untracked, the state follows whether any range is active; a tracked press is kept as it is.
  SpectrumSequenceData d = Record(kApplyNormal, 0);
  SettleApply(d, false);
  EXPECT_EQ(d.applyState, kApplyDisabled);
  SettleApply(d, true);
  EXPECT_EQ(d.applyState, kApplyNormal);
  d = Record(kApplyPressed, 1);
  SettleApply(d, false);
  EXPECT_EQ(d.applyState, kApplyPressed);
}

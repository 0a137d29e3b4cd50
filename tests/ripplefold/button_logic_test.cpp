// The Repeat and Clean buttons as data: layout and hit ranges in the frame,
// the colours derived from the background, and the click / drag / release
// state machine, case by case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buttons/button_logic.h"

namespace {

using namespace ripplefold;

// Buttons are placed from the frame's horizontal middle cx = (left + right) / 2: Repeat's left
// edge is cx - 25 and Clean's is cx + 27, one pixel below the frame top. Horizontal hits are
// strict on both sides, 50 wide, so with cx 160 Repeat takes 136..184, Clean takes 188..236, and
// 185..187 belong to neither.
TEST(CommandButtons, HitRangesAroundTheFrameMiddle) {
  const ButtonRow row = LayoutButtons(PF_Rect{10, 0, 310, 15}); // left, top, right, bottom: cx 160
  EXPECT_EQ(row.repeat.left, 135);
  EXPECT_EQ(row.repeat.top, 1);
  EXPECT_EQ(row.clean.left, 187);
  struct Case {
    int h;
    bool repeat, clean;
  } cases[] = {{135, false, false}, {136, true, false}, {184, true, false}, {185, false, false}, {186, false, false},
               {187, false, false}, {188, false, true}, {236, false, true}, {237, false, false}, {20, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("h = " + std::to_string(c.h));
    EXPECT_EQ(InHitRangeH(row.repeat, c.h), c.repeat);
    EXPECT_EQ(InHitRangeH(row.clean, c.h), c.clean);
  }
  // Vertically (drags only): strictly between top + 1 and top + 14.
  EXPECT_FALSE(InHitRangeV(row.repeat, 1));
  EXPECT_TRUE(InHitRangeV(row.repeat, 2));
  EXPECT_TRUE(InHitRangeV(row.repeat, 13));
  EXPECT_FALSE(InHitRangeV(row.repeat, 14));
}

// Integer division truncates, so a 301-wide frame has its middle at 150, and one from -301 to 0
// has it at -150, not -151.
TEST(CommandButtons, OddFrameWidthRoundsTheMiddleTowardZero) {
  EXPECT_EQ(LayoutButtons(PF_Rect{0, 5, 301, 20}).repeat.left, 150 - 25);
  EXPECT_EQ(LayoutButtons(PF_Rect{-301, 5, 0, 20}).repeat.left, -150 - 25);
  EXPECT_EQ(LayoutButtons(PF_Rect{0, 5, 301, 20}).clean.top, 6);
}

// Each component is derived on its own: light is background + 0x5000 capped at 0xFFFF, dark is
// background - 0x7F00 and face is background - 0x1F00, both floored at 0; e.g. 0xB000 gives
// 0xFFFF, 0x3100, 0x9100, and 0x2600 gives 0x7600, 0, 0x0700. Text is black.
TEST(CommandButtons, ColoursFromTheBackground) {
  struct Case {
    uint16_t bg;
    uint16_t light, dark, face;
  } cases[] = {{0xB000, 0xFFFF, 0x3100, 0x9100}, {0x2600, 0x7600, 0x0000, 0x0700}, {0xAFFF, 0xFFFF, 0x30FF, 0x90FF},
               {0xAFFE, 0xFFFE, 0x30FE, 0x90FE}, {0x7F00, 0xCF00, 0x0000, 0x6000}, {0x1F00, 0x6F00, 0x0000, 0x0000},
               {0x0000, 0x5000, 0x0000, 0x0000}, {0xFFFF, 0xFFFF, 0x80FF, 0xE0FF}};
  for (const auto& c : cases) {
    SCOPED_TRACE("background component " + std::to_string(c.bg));
    const ButtonColors colors = ColorsFrom(PluginColor{c.bg, c.bg, c.bg});
    EXPECT_EQ(colors.light.red, c.light);
    EXPECT_EQ(colors.dark.green, c.dark);
    EXPECT_EQ(colors.face.blue, c.face);
    EXPECT_EQ(colors.text.red + colors.text.green + colors.text.blue, 0);
  }
  // Different values per channel confirm that red and green are derived separately from one
  // another.
  const ButtonColors mixed = ColorsFrom(PluginColor{0xB000, 0x2600, 0x0000});
  EXPECT_EQ(mixed.light.red, 0xFFFF);
  EXPECT_EQ(mixed.light.green, 0x7600);
  EXPECT_EQ(mixed.face.green, 0x0700);
  EXPECT_EQ(mixed.dark.red, 0x3100);
}

// Each case starts from this record; the click-between cases expect it unchanged: nothing tracked,
// both buttons up, the run marker idle.
ReplicaSequenceData Fresh() {
  ReplicaSequenceData d;
  InitSequenceData(&d);
  return d;
}

// One mouse event; a Release is sent as a drag with its last flag set, and a Click uses only h.
struct Step {
  enum Kind { Click, Drag, Release } kind;
  int h, v;
};

struct Expect {
  int32_t tracked, repeatState, cleanState;
};

TEST(CommandButtons, StateMachineAsTheTableSays) {
  // With cx 150, hits fall at 126..174 for Repeat and 178..226 for Clean; kIn (7) lies inside the
  // vertical range and kAbove (0) above it.
  const ButtonRow row = LayoutButtons(PF_Rect{0, 0, 300, 15}); // Repeat 125..175, Clean 177..227
  constexpr int kIn = 7, kAbove = 0;
  // clang-format off
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Expect end;
    ButtonRun run; // of the last step
    bool sendDrag; // of the click
  } cases[] = {
      {"click on Repeat", {{Step::Click, 150, kIn}}, {kTrackRepeat, kButtonPressed, kButtonUp}, ButtonRun::None, true},
      {"click on Clean", {{Step::Click, 200, kIn}}, {kTrackClean, kButtonUp, kButtonPressed}, ButtonRun::None, true},
      {"click between", {{Step::Click, 176, kIn}}, {kTrackNone, kButtonUp, kButtonUp}, ButtonRun::None, false},
      {"click right of Clean", {{Step::Click, 260, kIn}}, {kTrackNone, kButtonUp, kButtonUp}, ButtonRun::None, false},
      {"click is not tested vertically", {{Step::Click, 150, 40}}, {kTrackRepeat, kButtonPressed, kButtonUp},
       ButtonRun::None, true},
      {"Repeat: drag inside", {{Step::Click, 150, kIn}, {Step::Drag, 160, kIn}},
       {kTrackRepeat, kButtonPressed, kButtonUp}, ButtonRun::None, true},
      {"Repeat: drag out", {{Step::Click, 150, kIn}, {Step::Drag, 200, kIn}}, {kTrackRepeat, kButtonUp, kButtonUp},
       ButtonRun::None, true},
      {"Repeat: drag above", {{Step::Click, 150, kIn}, {Step::Drag, 150, kAbove}},
       {kTrackRepeat, kButtonUp, kButtonUp}, ButtonRun::None, true},
      {"Repeat: release inside", {{Step::Click, 150, kIn}, {Step::Release, 150, kIn}},
       {kTrackNone, kButtonUp, kButtonUp}, ButtonRun::Repeat, true},
      {"Repeat: release outside", {{Step::Click, 150, kIn}, {Step::Release, 200, kIn}},
       {kTrackNone, kButtonUp, kButtonUp}, ButtonRun::None, true},
      {"Repeat: out, back in, release",
       {{Step::Click, 150, kIn}, {Step::Drag, 300, kIn}, {Step::Drag, 140, kIn}, {Step::Release, 140, kIn}},
       {kTrackNone, kButtonUp, kButtonUp}, ButtonRun::Repeat, true},
      {"Clean: drag out", {{Step::Click, 200, kIn}, {Step::Drag, 150, kIn}}, {kTrackClean, kButtonUp, kButtonUp},
       ButtonRun::None, true},
      {"Clean: release inside", {{Step::Click, 200, kIn}, {Step::Release, 226, 13}},
       {kTrackNone, kButtonUp, kButtonUp}, ButtonRun::Clean, true},
      {"Clean: release outside", {{Step::Click, 200, kIn}, {Step::Release, 228, kIn}},
       {kTrackNone, kButtonUp, kButtonUp}, ButtonRun::None, true},
      {"drag with nothing tracked", {{Step::Click, 10, kIn}, {Step::Release, 150, kIn}},
       {kTrackNone, kButtonUp, kButtonUp}, ButtonRun::None, false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReplicaSequenceData d = Fresh();
    // Only the last click's answer and the last drag's outcome are kept; in click-only cases last
    // is never assigned, and its initial run is what is compared with None.
    bool send_drag = false;
    DragOutcome last;
    for (const Step& s : c.steps) {
      if (s.kind == Step::Click)
        send_drag = ClickButtons(d, row, s.h);
      else
        last = DragButtons(d, row, s.h, s.v, s.kind == Step::Release);
    }
    EXPECT_EQ(send_drag, c.sendDrag);
    EXPECT_EQ(d.trackedButton, c.end.tracked);
    EXPECT_EQ(d.repeatState, c.end.repeatState);
    EXPECT_EQ(d.cleanState, c.end.cleanState);
    EXPECT_EQ(last.run, c.run);
    // Only a release that runs Repeat leaves the marker running; a Clean run, like no run, leaves
    // it idle.
    EXPECT_EQ(d.runMarker, c.run == ButtonRun::Repeat ? kRunMarkerRunning : kRunMarkerIdle);
  }
}

// A redraw is asked for only when the tracked button flips between pressed and up: 151 stays
// inside Repeat, 250 leaves it, 260 stays out, 150 re-enters.
TEST(CommandButtons, DragsAskForARedrawOnlyWhenTheLookChanges) {
  const ButtonRow row = LayoutButtons(PF_Rect{0, 0, 300, 15});
  ReplicaSequenceData d = Fresh();
  ClickButtons(d, row, 150);
  EXPECT_FALSE(DragButtons(d, row, 151, 7, false).redraw); // still pressed
  EXPECT_TRUE(DragButtons(d, row, 250, 7, false).redraw);  // comes up
  EXPECT_FALSE(DragButtons(d, row, 260, 7, false).redraw); // still up
  EXPECT_TRUE(DragButtons(d, row, 150, 7, false).redraw);  // pressed again
}

// While a button is tracked its pressed state is kept for drawing; with nothing tracked, settling
// resets both buttons to up, even ones left pressed.
TEST(CommandButtons, ADrawWithNothingTrackedShowsBothUp) {
  ReplicaSequenceData d = Fresh();
  d.repeatState = kButtonPressed;
  d.cleanState = kButtonPressed;
  d.trackedButton = kTrackRepeat;
  SettleForDraw(d);
  EXPECT_EQ(d.repeatState, kButtonPressed);
  d.trackedButton = kTrackNone;
  SettleForDraw(d);
  EXPECT_EQ(d.repeatState, kButtonUp);
  EXPECT_EQ(d.cleanState, kButtonUp);
}

} // namespace

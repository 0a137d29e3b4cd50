// The drawing surface: its pen-and-path rules, BeginDraw's failures, the
// event record it reads and writes, the tool question and the coordinate
// conversions, run in-process over svhost's Drawbot suites.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "drawbot_exception.h"
#include "gui_context.h"
#include "gui_harness.h"
#include "plugin_gui_draw_utils.h"

using nlohmann::json;
using svtest::GuiHarness;

namespace {

constexpr PluginColor kRed{0xFFFF, 0, 0};
constexpr PluginColor kBlue{0, 0, 0xFFFF};
// These colours are the three that ColorName names.
constexpr PluginColor kGreen{0, 0xFFFF, 0};

// One StrokePath call: the pen's colour and the path's moves and lines.
struct Stroke {
  // This is the colour name of the pen at the StrokePath call, with the path's operations such as
  // "M10,5" or "L20,9".
  std::string pen;
  std::vector<std::string> path;
  bool operator==(const Stroke& o) const { return pen == o.pen && path == o.path; }
};

// Lets gtest print a Stroke in failure messages, for example "red: M0,0 L4,6".
std::ostream& operator<<(std::ostream& os, const Stroke& s) {
  os << s.pen << ":";
  for (const auto& p : s.path) os << " " << p;
  return os;
}

// Only the three exact test colours get names; any other colour prints as its JSON text.
std::string ColorName(const json& rgba) {
  if (rgba == json::array({1.0, 0.0, 0.0, 1.0})) return "red";
  if (rgba == json::array({0.0, 0.0, 1.0, 1.0})) return "blue";
  if (rgba == json::array({0.0, 1.0, 0.0, 1.0})) return "green";
  return rgba.dump();
}

// For example, kind "L" with x 20 and y 9 gives "L20,9". The coordinates are read as ints.
std::string Op(const char* kind, const json& args) {
  return kind + std::to_string(args["x"].get<int>()) + "," + std::to_string(args["y"].get<int>());
}

// The strokes of the trace, rebuilt from the pens and paths it made.
std::vector<Stroke> Strokes(const GuiHarness& h) {
  // Pens and paths are keyed by the handle numbers the trace records: the pen's "made" and each
  // call's "path".
  std::map<uint64_t, std::string> pens;
  std::map<uint64_t, std::vector<std::string>> paths;
  std::vector<Stroke> strokes;
  for (const json& c : h.Calls()) {
    const json& a = c["args"];
    if (c["fn"] == "NewPen") pens[a["made"]] = ColorName(a["color"]);
    // Only the path suite's MoveTo and LineTo count. A call with no "suite" field compares as an
    // empty string and is skipped.
    if (c.value("suite", "") == kDRAWBOT_PathSuite && c["fn"] == "MoveTo") paths[a["path"]].push_back(Op("M", a));
    if (c.value("suite", "") == kDRAWBOT_PathSuite && c["fn"] == "LineTo") paths[a["path"]].push_back(Op("L", a));
    // A stroke records the pen's colour and the path's operations as they stand at that call. A
    // pen never seen yields an empty name.
    if (c["fn"] == "StrokePath") strokes.push_back({pens[a["pen"]], paths[a["path"]]});
  }
  return strokes;
}

} // namespace

// Each case runs its steps between BeginDraw and EndDraw on a fresh harness, then compares the
// strokes rebuilt from the trace. Every path opens with a move to the last pen position, which
// starts at (0, 0).
TEST(GuiSurface, PendingPathTakesThePenCurrentWhenItsLinesWereAdded) {
  using Steps = std::function<void(PluginGui_AE_Impl&, PluginGui_DrawUtils&)>;
  struct Case {
    const char* name;
    Steps steps; // EndDraw follows
    std::vector<Stroke> strokes;
  } cases[] = {
      {"two lines, then another pen: stroked once with the first pen",
       [](PluginGui_AE_Impl& s, PluginGui_DrawUtils& d) {
         d.SetPen(&s, &kRed, 1);
         d.MoveTo(&s, 10, 5);
         d.LineTo(&s, 20, 5);
         d.LineTo(&s, 20, 9);
         // Changing the pen strokes the pending path with the pen it was built under.
         d.SetPen(&s, &kBlue, 1);
       },
       {{"red", {"M0,0", "M10,5", "L20,5", "L20,9"}}}},
      {"lines with no pen wait for the next pen",
       [](PluginGui_AE_Impl& s, PluginGui_DrawUtils& d) {
         d.MoveTo(&s, 1, 2);
         d.LineTo(&s, 3, 4);
         d.SetPen(&s, &kRed, 1);
         // The first SetPen gives the waiting lines red, and the second strokes them in red. Blue
         // then has no lines to stroke.
         d.SetPen(&s, &kBlue, 1);
       },
       {{"red", {"M0,0", "M1,2", "L3,4"}}}},
      {"EndDraw strokes the last path",
       [](PluginGui_AE_Impl& s, PluginGui_DrawUtils& d) {
         d.SetPen(&s, &kGreen, 1);
         // Without a MoveTo, the path begins at (0, 0), and only EndDraw strokes it.
         d.LineTo(&s, 7, 8);
       },
       {{"green", {"M0,0", "L7,8"}}}},
      {"a fill between two lines leaves the pending path alone",
       [](PluginGui_AE_Impl& s, PluginGui_DrawUtils& d) {
         d.SetPen(&s, &kRed, 1);
         d.MoveTo(&s, 0, 1);
         d.LineTo(&s, 5, 1);
         // The fill adds nothing to the pending path, which keeps building after it.
         d.FillRect(&s, PluginRect{2, 2, 6, 6}, kBlue);
         d.LineTo(&s, 5, 9);
       },
       {{"red", {"M0,0", "M0,1", "L5,1", "L5,9"}}}},
      {"a new path starts at the last point of the previous one",
       [](PluginGui_AE_Impl& s, PluginGui_DrawUtils& d) {
         d.SetPen(&s, &kRed, 1);
         d.LineTo(&s, 4, 6);
         d.SetPen(&s, &kBlue, 1);
         // The blue path opens at (4, 6), where the red one ended.
         d.LineTo(&s, 9, 6);
       },
       {{"red", {"M0,0", "L4,6"}}, {"blue", {"M4,6", "L9,6"}}}},
      {"GuiDrawLine twice with two colours: two lines, each in its colour",
       [](PluginGui_AE_Impl& s, PluginGui_DrawUtils&) {
         CurrentGuiScope current(s);
         GuiDrawLine(0, 3, 10, 3, kRed);
         // Each GuiDrawLine gives a move and a line. The second path still opens at the first
         // one's end point (10, 3) before its own move.
         GuiDrawLine(0, 7, 10, 7, kBlue);
       },
       {{"red", {"M0,0", "M0,3", "L10,3"}}, {"blue", {"M10,3", "M0,7", "L10,7"}}}},
      {"GuiFrameRect: one path of four lines that ends where it began",
       [](PluginGui_AE_Impl& s, PluginGui_DrawUtils&) {
         CurrentGuiScope current(s);
         // Top 5, left 10, bottom 15, right 20 give four lines around the square from (10, 5) back
         // to its start.
         GuiFrameRect(PluginRect{5, 10, 15, 20}, kGreen);
       },
       {{"green", {"M0,0", "M10,5", "L20,5", "L20,15", "L10,15", "L10,5"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuiHarness h;
    h.OpenDrawing();
    {
      PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
      surface.BeginDraw();
      // Zero means every suite was acquired, so the steps draw for real.
      ASSERT_EQ(surface.GetLastError(), 0);
      c.steps(surface, *surface.GetDrawUtils());
      surface.EndDraw();
      // After EndDraw the pen and path are gone and the event is marked handled.
      EXPECT_EQ(surface.pen, nullptr);
      EXPECT_EQ(surface.path, nullptr);
      EXPECT_EQ(h.event.evt_out_flags, PF_EO_HANDLED_EVENT);
    }
    EXPECT_EQ(Strokes(h), c.strokes);
    // The message indexes [0] only when the check fails, that is, when the list is not empty.
    EXPECT_TRUE(h.session->Leftovers().empty()) << h.session->Leftovers()[0];
  }
}

TEST(GuiSurface, BeginDrawPreparesTheSurfaceAndEndDrawRestoresIt) {
  GuiHarness h;
  h.OpenDrawing();
  {
    PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
    surface.BeginDraw();
    // CheckValid returns the surface itself once BeginDraw has succeeded.
    EXPECT_EQ(surface.CheckValid(), &surface);
    // BeginDraw pushes exactly one drawing state with high anti-aliasing, and EndDraw pops it back
    // to depth 0.
    EXPECT_EQ(h.session->Canvas().AntiAlias(), kDRAWBOT_AntiAliasPolicy_High);
    EXPECT_EQ(h.session->Canvas().Depth(), 1);
    surface.EndDraw();
    EXPECT_EQ(h.session->Canvas().Depth(), 0);
    EXPECT_EQ(surface.stateGuard, nullptr);
  }
  // The custom UI suite is acquired and released within BeginDraw. The four Drawbot suites are
  // released at EndDraw, in the order they were acquired.
  const std::vector<std::string> expected = {
      "AcquireSuite DRAWBOT Draw Suite",        "AcquireSuite DRAWBOT Supplier Suite",
      "AcquireSuite DRAWBOT Surface Suite",     "AcquireSuite DRAWBOT Path Suite",
      "AcquireSuite PF Effect Custom UI Suite", "ReleaseSuite PF Effect Custom UI Suite",
      "ReleaseSuite DRAWBOT Draw Suite",        "ReleaseSuite DRAWBOT Supplier Suite",
      "ReleaseSuite DRAWBOT Surface Suite",     "ReleaseSuite DRAWBOT Path Suite"};
  EXPECT_EQ(h.SuiteTraffic(), expected);
}

TEST(GuiSurface, MissingSuiteGives516AndNothingIsDrawn) {
  const char* missing[] = {kDRAWBOT_DrawSuite, kDRAWBOT_SupplierSuite, kDRAWBOT_SurfaceSuite, kDRAWBOT_PathSuite,
                           kPFEffectCustomUISuite};
  // Each suite is removed in turn, on a fresh harness.
  for (const char* name : missing) {
    SCOPED_TRACE(name);
    GuiHarness h;
    h.OpenDrawing();
    h.host.suites().Remove(name, 1);
    {
      PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
      CurrentGuiScope current(surface);
      surface.BeginDraw();
      // BeginDraw fails with 516, and the surface reports itself invalid.
      EXPECT_EQ(surface.GetLastError(), PF_Err_BAD_CALLBACK_PARAM);
      EXPECT_EQ(surface.CheckValid(), nullptr);
      // The failure is also reported through out_data, with the display flag set.
      EXPECT_STREQ(h.out.return_msg, "Not able to acquire AEFX Suite.");
      EXPECT_TRUE(h.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
      // None of these calls, nor FlushSurface or EndDraw, may reach a Drawbot suite.
      GuiFillRect(PluginRect{0, 0, 15, 300}, kRed);
      GuiDrawLine(0, 0, 10, 10, kRed);
      GuiDrawText(5, 12, kRed, "Apply");
      GuiFrameRect(PluginRect{0, 0, 10, 10}, kRed);
      surface.FlushSurface();
      surface.EndDraw();
    }
    int balance = 0, drawbotCalls = 0;
    // Counts +1 per acquire and −1 per release; rfind(…, 0) == 0 tests for the prefix.
    for (const std::string& call : h.SuiteTraffic()) balance += call.rfind("AcquireSuite", 0) == 0 ? 1 : -1;
    for (const json& c : h.Calls())
      if (c["api"] == "suite" && c["suite"].get<std::string>().rfind("DRAWBOT", 0) == 0) ++drawbotCalls;
    EXPECT_EQ(balance, 0) << "every suite acquired is released";
    EXPECT_EQ(drawbotCalls, 0);
  }
}

TEST(GuiSurface, FailedStatePushRaisesTheDrawbotError) {
  GuiHarness h;
  h.OpenDrawing();
  static DRAWBOT_SurfaceSuite1 failing;
  failing = *static_cast<const DRAWBOT_SurfaceSuite1*>(h.host.suites().Find(kDRAWBOT_SurfaceSuite, 1));
  // The stub returns error 7; being captureless, it converts to the suite's function pointer.
  failing.PushStateStack = [](DRAWBOT_SurfaceRef) -> PF_Err { return 7; };
  h.host.suites().Add(kDRAWBOT_SurfaceSuite, 1, &failing);
  PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
  try {
    surface.BeginDraw();
    // Reaching this line means BeginDraw did not throw.
    FAIL() << "BeginDraw returned";
  } catch (const DRAWBOT_Exception& e) {
    EXPECT_EQ(e.error, 7);
  }
  // No state guard is left set after the throw.
  EXPECT_EQ(surface.stateGuard, nullptr);
}

TEST(GuiSurface, SurfaceOfAClickReleasesNoSuite) {
  GuiHarness h;
  // A click event, not a draw: only the app suite is acquired and released.
  h.event.e_type = PF_Event_DO_CLICK;
  {
    PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
    EXPECT_EQ(surface.InvalidateUI(), 0);
  }
  EXPECT_EQ(h.SuiteTraffic(),
            (std::vector<std::string>{"AcquireSuite PF AE App Suite", "ReleaseSuite PF AE App Suite"}));
  EXPECT_EQ(h.CallsOf("PF_InvalidateRect").size(), 1u);
  // One invalidation reaches the host.
  EXPECT_EQ(h.host.ui().invalidations.size(), 1u);
}

TEST(GuiSurface, EventRecordReadsAndRequests) {
  GuiHarness h(PF_Rect{10, 200, 310, 215});
  h.event.e_type = PF_Event_DO_CLICK;
  // The negative x shows that the sign comes through unchanged.
  h.event.u.do_click.screen_point = PF_Point{-7, 204};
  PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);

  PluginRect frame{};
  EXPECT_TRUE(surface.GetFrameRect(&frame));
  EXPECT_EQ(frame.top, 200);
  EXPECT_EQ(frame.left, 10);
  EXPECT_EQ(frame.bottom, 215);
  EXPECT_EQ(frame.right, 310);

  PluginPoint mouse{};
  const PluginPoint returned = surface.GetMousePoint(&mouse);
  EXPECT_EQ(mouse.h, -7);
  EXPECT_EQ(mouse.v, 204);
  EXPECT_EQ(returned.h, -7);
  // GetMousePoint also stores h in continue_refcon[1].
  EXPECT_EQ(h.event.u.do_click.continue_refcon[1], -7);

  // UPDATE_NOW is set beforehand to show that RequestDragEvents replaces the flags with
  // HANDLED_EVENT rather than adding to it.
  h.event.evt_out_flags = PF_EO_UPDATE_NOW;
  surface.RequestDragEvents();
  EXPECT_TRUE(h.event.u.do_click.send_drag);
  EXPECT_EQ(h.event.evt_out_flags, PF_EO_HANDLED_EVENT);

  surface.RequestUIRefresh();
  EXPECT_TRUE(h.out.out_flags & PF_OutFlag_REFRESH_UI);
  // GetDrawUtilsApi returns the same utilities object, seen through its base type.
  EXPECT_EQ(surface.GetDrawUtilsApi(), static_cast<PluginGui_DrawUtilsApi*>(surface.GetDrawUtils()));
}

// The host's tool is consulted only if the application is not Premiere Pro, the major version is
// at least 12 and the helper suite exists. Otherwise the arrow is assumed.
TEST(GuiSurface, ArrowToolUnlessTheHostSaysOtherwise) {
  struct Case {
    const char* name;
    A_long applId;
    A_short major;
    bool helperSuite;
    PF_SuiteTool tool;
    bool arrow;
  } cases[] = {
      {"arrow chosen", PF_FourCC("FXTC"), 13, true, PF_SuiteTool_ARROW, true},
      {"pen chosen", PF_FourCC("FXTC"), 13, true, PF_SuiteTool_PEN, false},
      {"rotation chosen", PF_FourCC("FXTC"), 12, true, PF_SuiteTool_ROTATE, false},
      {"Premiere Pro", PF_FourCC("PrMr"), 13, true, PF_SuiteTool_PEN, true},
      {"effect interface 11", PF_FourCC("FXTC"), 11, true, PF_SuiteTool_PEN, true},
      {"no helper suite", PF_FourCC("FXTC"), 13, false, PF_SuiteTool_PEN, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GuiHarness h(PF_Rect{0, 0, 300, 15}, c.applId, PF_SpecVersion{c.major, 0});
    h.host.ui().currentTool = c.tool;
    if (!c.helperSuite) h.host.suites().Remove(kAEPluginHelperSuite, 1);
    // out is reset so any flag the surface sets here would show.
    h.out = PF_OutData{};
    PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
    EXPECT_EQ(surface.IsArrowToolActive(), c.arrow);
    EXPECT_EQ(h.out.out_flags, 0) << "the helper suite is asked for quietly";
    const auto traffic = h.SuiteTraffic();
    const std::vector<std::string> helperHeld = {"AcquireSuite AE Plugin Helper Suite",
                                                 "ReleaseSuite AE Plugin Helper Suite"};
    // The helper suite is acquired and released exactly when all three conditions hold.
    const bool asked = c.applId != PF_FourCC("PrMr") && c.major >= 12 && c.helperSuite;
    EXPECT_EQ(traffic, asked ? helperHeld : std::vector<std::string>{});
  }
}

namespace {

// Conversion callbacks that record their calls: layer to composition moves
// by (100, 50), source to frame doubles.
std::vector<std::string> g_conversions;

PF_Err MoveCb(void*, PF_ContextH, A_long time, A_long scale, PF_FixedPoint* pt) {
  g_conversions.push_back("layer_to_comp " + std::to_string(time) + "/" + std::to_string(scale));
  // Points are 16.16 fixed point, so 100 << 16 is 100.0.
  pt->x += 100 << 16;
  pt->y += 50 << 16;
  return PF_Err_NONE;
}
PF_Err UnmoveCb(void*, PF_ContextH, A_long time, A_long scale, PF_FixedPoint* pt) {
  g_conversions.push_back("comp_to_layer " + std::to_string(time) + "/" + std::to_string(scale));
  pt->x -= 100 << 16;
  pt->y -= 50 << 16;
  return PF_Err_NONE;
}
PF_Err DoubleCb(void*, PF_ContextH, PF_FixedPoint* pt) {
  g_conversions.push_back("source_to_frame");
  // Scaling the raw fixed values doubles the point.
  pt->x *= 2;
  pt->y *= 2;
  return PF_Err_NONE;
}
PF_Err HalveCb(void*, PF_ContextH, PF_FixedPoint* pt) {
  g_conversions.push_back("frame_to_source");
  // Integer halving of the raw values undoes DoubleCb exactly for the even values used here.
  pt->x /= 2;
  pt->y /= 2;
  return PF_Err_NONE;
}

} // namespace

// Layer (0.5, 0.5) is scaled by the 1920 x 1080 in_data size to (960, 540). In the composition
// panel it first moves by (100, 50) to (1060, 590), using in_data's time 15 of scale 30.
// source_to_frame then doubles it, to (1920, 1080) or (2120, 1180). WindowToLayer runs the same
// steps in reverse order.
TEST(GuiSurface, ConversionsGoThroughTheLayerOnlyInTheCompositionPanel) {
  struct Case {
    PF_WindowType window;
    double windowX, windowY;
    std::vector<std::string> toWindow, toLayer;
  } cases[] = {
      {PF_Window_EFFECT, 1920.0, 1080.0, {"source_to_frame"}, {"frame_to_source"}},
      {PF_Window_COMP,
       2120.0,
       1180.0,
       {"layer_to_comp 15/30", "source_to_frame"},
       {"frame_to_source", "comp_to_layer 15/30"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    GuiHarness h;
    h.context.w_type = c.window;
    h.event.cbs.layer_to_comp = MoveCb;
    h.event.cbs.comp_to_layer = UnmoveCb;
    h.event.cbs.source_to_frame = DoubleCb;
    h.event.cbs.frame_to_source = HalveCb;
    PluginGui_AE_Impl surface(h.hostObject.get(), &h.event);
    double x = 0, y = 0;
    // g_conversions is global, so it is cleared before each direction.
    g_conversions.clear();
    surface.LayerToWindow(0.5, 0.5, &x, &y);
    EXPECT_EQ(x, c.windowX);
    EXPECT_EQ(y, c.windowY);
    EXPECT_EQ(g_conversions, c.toWindow);
    g_conversions.clear();
    surface.WindowToLayer(c.windowX, c.windowY, &x, &y);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 0.5);
    EXPECT_EQ(g_conversions, c.toLayer);
  }
}

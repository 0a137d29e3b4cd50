// The command row through svhost: the mouse on "Apply" as a user works it,
// the redraws the host sends after each event, and the row as drawn in its
// three looks, by the Drawbot calls it makes and by its pixels.
#include <gtest/gtest.h>

#include <map>

#include "param_ids.h"
#include "project_fixture.h"
#include "sequence_data.h"
#include "trace_file.h"
#include "ui/control_events.h"

using nlohmann::json;
using svtest::ProjectFixture;
using wavecrest::SpectrumSequenceData;

namespace {

// Holds one project with a Wavecrest instance and its call trace; tracePath is declared before f,
// so it is initialised first, as f's HostOptions need, and fx is bound only once f exists.
struct CommandRow {
  explicit CommandRow(PF_Rect frame = PF_Rect{0, 0, 300, 15})
      : tracePath(svtest::ScratchDir() + "/trace.jsonl"),
        f(svhost::HostOptions{PF_FourCC("FXTC"), {13, 28}, tracePath}),
        fx(f.Apply(svtest::WavecrestPlugin())) {
    // The panel takes the frame's left, top, right and bottom in that order; the default frame is
    // 300 wide and 15 high.
    f.host.project().panel = svhost::PanelFrame{frame.left, frame.top, frame.right, frame.bottom};
    f.comp->workAreaDuration = A_Time{30, 30}; // one second at the composition's 30 frames a second: 30 keyframes
  }

  // Read fresh from the instance on each call, so it reflects the latest event.
  SpectrumSequenceData Record() { return f.ReadRecord<SpectrumSequenceData>(fx); }
  // Returns (applyState, trackedButton); in these tests 0, 1 and 2 are the normal, pressed and
  // disabled states.
  std::pair<int, int> Button() {
    const SpectrumSequenceData d = Record();
    return {d.applyState, d.trackedButton};
  }

  // PF_Point is h then v, that is x then y.
  void Press(A_long x, A_long y) { svhost::PressControl(f.host, fx, PF_Point{x, y}); }
  void Drag(A_long x, A_long y) { svhost::DragControl(f.host, fx, PF_Point{x, y}); }
  void Release(A_long x, A_long y) { svhost::ReleaseControl(f.host, fx, PF_Point{x, y}); }
  void Click(A_long x, A_long y) { svhost::ClickControl(f.host, fx, PF_Point{x, y}); }

  // The keyframes on the Output slider of range r (0, 1, 2).
  size_t Keyframes(int r = 0) { return fx.params[size_t(RangeParam(r, wavecrest::kRange1Output))].keyframes.size(); }

  // The custom-UI events the host sent, in order, by their first call.
  std::vector<std::string> Redraws() {
    // Reads the whole trace, so it holds every event since the row was built, not only the last
    // one.
    std::vector<std::string> seen;
    for (const json& c : svtest::ReadTrace(tracePath)) {
      if (c["fn"] == "PF_InvalidateRect") seen.push_back("invalidate");
      if (c["fn"] == "PF_GetDrawingReference") seen.push_back("draw");
    }
    return seen;
  }

  std::string tracePath;
  ProjectFixture f;
  svhost::EffectInstance& fx;
};

} // namespace

// Keyframes appear only at the release, and only on range 1, the one active by default; each of
// the three events gives one invalidate followed by one draw.
TEST(CommandRow, ClickOnApplyWritesAndEachEventIsRedrawn) {
  CommandRow row;
  ASSERT_EQ(row.Button(), std::make_pair(0, 0));
  row.Press(160, 7);
  EXPECT_EQ(row.Button(), std::make_pair(1, 1));
  row.Drag(160, 7);
  EXPECT_EQ(row.Button(), std::make_pair(1, 1));
  EXPECT_EQ(row.Keyframes(), 0u);
  row.Release(160, 7);
  EXPECT_EQ(row.Button(), std::make_pair(0, 0));
  EXPECT_EQ(row.Keyframes(0), 30u);
  EXPECT_EQ(row.Keyframes(1), 0u) << "only active ranges";
  EXPECT_EQ(row.Keyframes(2), 0u);
  EXPECT_EQ(row.Redraws(),
            (std::vector<std::string>{"invalidate", "draw", "invalidate", "draw", "invalidate", "draw"}));
  EXPECT_FALSE(row.f.host.ui().press) << "the release ended the press";
}

TEST(CommandRow, ReleaseAwayCancelsAndComingBackApplies) {
  struct Case {
    const char* name;
    std::vector<std::pair<A_long, A_long>> drags; // then the release at the last one
    size_t keyframes;
    int refreshes; // drag events that changed the look
  } cases[] = {
      {"drag off, release off", {{100, 7}}, 0, 1},
      {"drag off and back on, release on", {{100, 7}, {170, 7}}, 30, 2},
      {"drag within the button", {{155, 3}, {195, 12}}, 30, 0},
      {"drag below the button, release there", {{160, 20}}, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRow row;
    row.Press(160, 7);
    // Counted after the press, so the difference holds only the drags' look changes.
    const int before = row.fx.uiRefreshes;
    for (const auto& [x, y] : c.drags) row.Drag(x, y);
    // Released where the last drag ended, so the outcome depends on that point alone.
    row.Release(c.drags.back().first, c.drags.back().second);
    EXPECT_EQ(row.Keyframes(), c.keyframes);
    EXPECT_EQ(row.Button(), std::make_pair(0, 0));
    EXPECT_EQ(row.fx.uiRefreshes - before, c.refreshes);
  }
}

TEST(CommandRow, ClickAboveTheButtonPressesItAndTheDragTestsItsRectangle) {
  // The frame starts at x 10 but half is counted from the window's origin:
  // the button spans x 150 to 200, rows 201 to 214.
  struct Case {
    A_long x, y;
    int stateAfterDrag;
  } drags[] = {{160, 200, 0}, {160, 201, 0}, {160, 202, 1}, {160, 213, 1}, {160, 214, 0},
               {150, 207, 0}, {151, 207, 1}, {199, 207, 1}, {200, 207, 0}};
  CommandRow row(PF_Rect{10, 200, 310, 215});
  // y 200 is above the drag rows, but the press tests only the column, so the button is still
  // pressed.
  row.Press(155, 200);
  EXPECT_EQ(row.Button(), std::make_pair(1, 1)) << "the column counts, not the row";
  // Each drag moves the look in or out of rows 202 to 213 and columns 151 to 199, while tracking
  // stays 1.
  for (const auto& d : drags) {
    SCOPED_TRACE(std::to_string(d.x) + "," + std::to_string(d.y));
    row.Drag(d.x, d.y);
    EXPECT_EQ(row.Button(), std::make_pair(d.stateAfterDrag, 1));
  }
  // Released outside the drag rows, so nothing is written.
  row.Release(160, 200);
  EXPECT_EQ(row.Keyframes(), 0u);

  CommandRow beside(PF_Rect{10, 200, 310, 215});
  beside.Press(201, 207); // right of the button

  // x 201 is outside the column, so nothing is pressed, and the host keeps a press that asks for
  // no drag events.
  EXPECT_EQ(beside.Button(), std::make_pair(0, 0));
  EXPECT_TRUE(beside.f.host.ui().press && !beside.f.host.ui().press->sendDrag) << "no drags asked for";
}

TEST(CommandRow, AllRangesOffDisableTheButton) {
  CommandRow row;
  // Turning off range 1, the only active one, disables the button at once in the record.
  row.f.Set(row.fx, wavecrest::kRange1Active, 0);
  EXPECT_EQ(row.Button(), std::make_pair(2, 0));
  // A click on a disabled button changes nothing and writes nothing.
  row.Click(160, 7);
  EXPECT_EQ(row.Button(), std::make_pair(2, 0));
  EXPECT_EQ(row.Keyframes(), 0u);
  EXPECT_EQ(row.Redraws(), (std::vector<std::string>{"invalidate", "draw"})) << "only the click event was sent";
  // No drags were asked for, so the host does not send this drag and logs that it skipped it.
  row.Press(160, 7);
  row.Drag(170, 7);
  const auto& messages = row.f.host.messages().List();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "drag skipped: the effect did not ask for drag events"),
            messages.end());
  // Any one active range re-enables the button.
  row.f.Set(row.fx, RangeParam(2, wavecrest::kRange1Active), 1);
  EXPECT_EQ(row.Button(), std::make_pair(0, 0)) << "range 3 alone enables it";
}

namespace {

// The drawing of one draw event, rebuilt from the trace as readable steps:
// "fill <colour> l,t,w,h", "text <colour> '<text>' x,y" and
// "line <colour> x1,y1-x2,y2" (a path's lines, each as one step).
std::vector<std::string> DrawnSteps(const std::string& trace, const std::map<std::string, std::string>& names) {
  // Drawbot objects are keyed by the JSON of their handles: inks names each pen or brush when it
  // is made, paths collects each path's segments, and at tracks each path's current point for
  // LineTo.
  std::map<json, std::string> inks; // pen or brush -> colour name
  std::map<json, std::vector<std::string>> paths;
  std::map<json, std::pair<float, float>> at; // the current point of each path
  std::vector<std::string> steps;
  auto name = [&](const json& rgba) {
    const std::string key = rgba.dump();
    return names.count(key) ? names.at(key) : key;
  };
  // int() truncates, so a fractional coordinate prints as its integer part toward zero.
  auto xy = [](double x, double y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); };
  for (const json& c : svtest::ReadTrace(trace)) {
    const json& a = c["args"];
    const std::string fn = c["fn"];
    // Pens and brushes are named before the filter below, which lets through only path-suite calls
    // and the fill, stroke and text calls.
    if (fn == "NewPen" || fn == "NewBrush") inks[a["made"]] = name(a["color"]);
    if (c.value("suite", "") != kDRAWBOT_PathSuite && fn != "FillPath" && fn != "StrokePath" && fn != "DrawString")
      continue;
    if (fn == "MoveTo") at[a["path"]] = {a["x"], a["y"]};
    if (fn == "LineTo") {
      auto& from = at[a["path"]];
      paths[a["path"]].push_back(xy(from.first, from.second) + "-" + xy(a["x"], a["y"]));
      from = {a["x"], a["y"]};
    }
    if (fn == "AddRect")
      paths[a["path"]].push_back(xy(a["rect"][0], a["rect"][1]) + "," + std::to_string(int(a["rect"][2])) + "," +
                                 std::to_string(int(a["rect"][3])));
    // A fill shows only the path's first segment, which here is its rectangle; at(0) throws if the
    // path has none.
    if (fn == "FillPath") steps.push_back("fill " + inks[a["brush"]] + " " + paths[a["path"]].at(0));
    if (fn == "StrokePath")
      for (const auto& line : paths[a["path"]]) steps.push_back("line " + inks[a["pen"]] + " " + line);
    if (fn == "DrawString")
      steps.push_back("text " + inks[a["brush"]] + " '" + a["text"].get<std::string>() + "' " +
                      xy(a["origin"][0], a["origin"][1]));
  }
  return steps;
}

// The row's colours on the default background (35, 35, 35): bg 0x2300,
// light 0x7300, dark 0, face 0x0400, text 0xB400, as Drawbot floats.
std::map<std::string, std::string> RowColourNames() {
  // Mirrors the trace's colour: v / 65535 as a float, dumped to JSON, so the key matches the
  // trace's string exactly; an unnamed colour prints as raw JSON.
  auto rgba = [](int v) {
    const float f = float(v) / 65535.0f;
    return json::array({f, f, f, 1.0f}).dump();
  };
  return {{rgba(0x2300), "bg"},
          {rgba(0x7300), "light"},
          {rgba(0), "black/dark"},
          {rgba(0x0400), "face"},
          {rgba(0xB400), "text"}};
}

// Also requires full opacity.
bool IsGrey(const PF_Pixel& p, uint8_t v) { return p.alpha == 255 && p.red == v && p.green == v && p.blue == v; }

} // namespace

TEST(CommandRow, NormalLookDrawsEveryElementWhereTheGeometrySays) {
  CommandRow row;
  auto drawn = svhost::DrawControl(row.f.host, row.fx);
  // The bevel is light on the top and left and dark on the bottom and right; only range 1's
  // indicator gets a dark box, and the other two get one in the background colour.
  const std::vector<std::string> expected = {
      "fill bg 0,0,300,15",           "fill face 150,1,50,13",         "text text 'Apply' 161,13",
      "line light 150,1-202,1",       "line light 150,2-201,2",        "line light 150,1-150,15",
      "line light 151,1-151,15",      "line black/dark 151,14-200,14", "line black/dark 152,13-200,13",
      "line black/dark 200,3-200,15",
      "text black/dark '1' 106,14", // drawn before the last bevel line's path meets its next pen
      "line black/dark 201,2-201,15", "text light '2' 119,15",         "text black/dark '2' 118,14",
      "line black/dark 105,3-115,3",  "line black/dark 115,3-115,13",  "line black/dark 115,13-105,13",
      "line black/dark 105,13-105,3", "text light '3' 131,15",         "text black/dark '3' 130,14",
      "line bg 117,3-127,3",          "line bg 127,3-127,13",          "line bg 127,13-117,13",
      "line bg 117,13-117,3",         "line bg 129,3-139,3",           "line bg 139,3-139,13",
      "line bg 139,13-129,13",        "line bg 129,13-129,3",
  };
  EXPECT_EQ(DrawnSteps(row.tracePath, RowColourNames()), expected);

  const svhost::DrawbotCanvas& px = drawn->Canvas();
  // In 8 bits, 0x2300 is 35, 0x7300 is 115 and 0x0400 is 4.
  EXPECT_TRUE(IsGrey(px.PixelAt(0, 0), 35));
  EXPECT_TRUE(IsGrey(px.PixelAt(152, 3), 4)) << "face";
  EXPECT_TRUE(IsGrey(px.PixelAt(150, 1), 115)) << "light top-left";
  // The light top line is stroked to x 202, but the pixel at 202 stays background, so the end
  // point is not drawn.
  EXPECT_TRUE(IsGrey(px.PixelAt(201, 1), 115)) << "the top line stops before x 202";
  EXPECT_TRUE(IsGrey(px.PixelAt(202, 1), 35));
  EXPECT_TRUE(IsGrey(px.PixelAt(201, 14), 0)) << "dark bottom-right";
  EXPECT_TRUE(IsGrey(px.PixelAt(105, 3), 0)) << "box of the active range";
  EXPECT_TRUE(IsGrey(px.PixelAt(117, 3), 35)) << "no box for an inactive range";
  int textInk = 0;
  for (A_long y = 4; y < 13; ++y)
    for (A_long x = 161; x < 195; ++x) textInk += px.PixelAt(x, y).red > 100;
  EXPECT_GT(textInk, 20) << "the light grey text";
  // No host message may mention Drawbot, so every Drawbot call was accepted.
  for (const std::string& m : row.f.host.messages().List()) EXPECT_EQ(m.find("Drawbot"), std::string::npos) << m;
}

TEST(CommandRow, PressedAndDisabledLooks) {
  CommandRow pressed;
  pressed.Press(160, 7); // its redraw is the pressed look
  auto isText = [](const std::string& s) { return s.rfind("text", 0) == 0; };
  std::vector<std::string> steps = DrawnSteps(pressed.tracePath, RowColourNames());
  std::vector<std::string> texts, bevel;
  for (const auto& s : steps)
    if (isText(s)) texts.push_back(s);
  // The pressed label moves from 161,13 to 162,14.
  EXPECT_EQ(texts.at(0), "text text 'Apply' 162,14") << "one pixel right and down";
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].rfind("line", 0) == 0 && bevel.size() < 8) bevel.push_back(steps[i].substr(0, steps[i].rfind(' ')));
  EXPECT_EQ(bevel, (std::vector<std::string>{"line black/dark", "line black/dark", "line black/dark", "line black/dark",
                                             "line light", "line light", "line light", "line light"}));
  auto look = svhost::DrawControl(pressed.f.host, pressed.fx);
  EXPECT_TRUE(IsGrey(look->Canvas().PixelAt(150, 1), 0)) << "dark top-left";
  EXPECT_TRUE(IsGrey(look->Canvas().PixelAt(201, 14), 115)) << "light bottom-right";

  CommandRow disabled;
  for (int r = 0; r < wavecrest::kRangeCount; ++r)
    disabled.f.Set(disabled.fx, RangeParam(r, wavecrest::kRange1Active), 0);
  // The trace keeps every earlier draw, so steps from before this draw are skipped by index.
  const size_t before = DrawnSteps(disabled.tracePath, RowColourNames()).size();
  auto grey = svhost::DrawControl(disabled.f.host, disabled.fx);
  steps = DrawnSteps(disabled.tracePath, RowColourNames());
  texts.clear();
  for (size_t i = before; i < steps.size(); ++i)
    if (isText(steps[i])) texts.push_back(steps[i]);
  // When disabled, each label is drawn twice: light one pixel right and down, then dark over it.
  EXPECT_EQ(texts, (std::vector<std::string>{"text light 'Apply' 162,14", "text black/dark 'Apply' 161,13",
                                             "text light '1' 107,15", "text black/dark '1' 106,14",
                                             "text light '2' 119,15", "text black/dark '2' 118,14",
                                             "text light '3' 131,15", "text black/dark '3' 130,14"}));
  // With no range active, the button still draws a raised bevel and shows no indicator box.
  EXPECT_TRUE(IsGrey(grey->Canvas().PixelAt(105, 3), 35)) << "no box shows";
  EXPECT_TRUE(IsGrey(grey->Canvas().PixelAt(150, 1), 115)) << "raised bevel";
}

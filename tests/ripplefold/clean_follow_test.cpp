// Clean, the command buttons and the visibility follow through svhost, end
// to end with the real plug-in.
#include <gtest/gtest.h>

#include "rig_fixture.h"
#include "scenario/scenario.h"

namespace {

using namespace rftest;

json Source(const std::string& name, const json& params) {
  return {{"name", name}, {"source", "plate"}, {"effects", {RipplefoldEffect(params)}}};
}

size_t NullItems(svhost::Host& host) {
  size_t n = 0;
  for (const auto& item : host.project().items) n += item->kind == svhost::Item::Kind::Null;
  return n;
}

TEST(RipplefoldClean, RemovesOnlyTheMatchingSetAndItsNullItems) {
  // Two sources (IDs 1 and 2), each with a rig of two copies.
  svtest::ScenarioRun run = svtest::RunScenario(
      CompScenario({Source("A", {{"2", 2}}), Source("B", {{"2", 2}})}, {Click("A", kRepeatX), Click("B", kRepeatX)}));
  ASSERT_EQ(run.error, "");
  svhost::Host& host = *run.host;
  EXPECT_EQ(NullItems(host), 8u);
  Named(host, "[002]1").name = "kept copy"; // renamed by the user: no longer part of the scheme
  svhost::ClickControl(host, *Named(host, "A").effects[0], PF_Point{kCleanX, kRowY});
  EXPECT_TRUE(run.Messages().empty()) << run.Messages().front();
  EXPECT_EQ(LayerNames(host), (std::vector<std::string>{"A", "kept copy", "B", "[001]2", "[002]2", "[000]2Null",
                                                        "[001]2Null", "[002]2Null", "Main[2]"}));
  EXPECT_EQ(NullItems(host), 4u);
  EXPECT_EQ(Named(host, "A").parent, nullptr);         // its base null is gone
  EXPECT_EQ(Named(host, "kept copy").parent, nullptr); // so is its copy null
  EXPECT_EQ(Named(host, "B").parent, &Named(host, "[000]2Null"));
  // The cursor waited while Clean ran.
  EXPECT_EQ(host.ui().cursorsSet, (std::vector<PF_CursorType>{PF_Cursor_WATCH_N_WAIT, PF_Cursor_ARROW}));
}

TEST(RipplefoldClean, AfterRepeatLeavesTheSourceAlone) {
  svtest::ScenarioRun run =
      svtest::RunScenario(CompScenario({Source("A", {{"2", 3}})}, {Click("A", kRepeatX), Click("A", kCleanX)}));
  ASSERT_EQ(run.error, "");
  EXPECT_TRUE(run.Messages().empty()) << run.Messages().front();
  EXPECT_EQ(LayerNames(*run.host), (std::vector<std::string>{"A"}));
  EXPECT_EQ(NullItems(*run.host), 0u);
  EXPECT_EQ(run.host->project().comps[0]->layers[0]->effects.size(), 1u);
}

// The mouse on the buttons, through the host's events: which operation ran
// shows in the composition.
TEST(RipplefoldButtons, PressDragReleaseRunsAsTheStatesSay) {
  struct MouseStep {
    const char* action;
    int x, y;
  };
  struct Case {
    const char* name;
    std::vector<MouseStep> steps;
    size_t layersAfter; // 1: nothing ran; 5: Repeat ran with one copy
  } cases[] = {
      {"press Repeat, release inside", {{"press", 150, 7}, {"release", 150, 7}}, 5},
      {"press Repeat, drag out, release outside", {{"press", 150, 7}, {"drag", 250, 7}, {"release", 250, 7}}, 1},
      {"press Repeat, drag out and back, release",
       {{"press", 150, 7}, {"drag", 150, 30}, {"drag", 140, 7}, {"release", 140, 7}},
       5},
      {"press Repeat, release above the row", {{"press", 150, 7}, {"release", 150, 1}}, 1},
      {"press between the buttons", {{"press", 176, 7}, {"release", 150, 7}}, 1},
      {"press Clean, release on Repeat", {{"press", 200, 7}, {"release", 150, 7}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json actions = json::array();
    for (const auto& s : c.steps) actions.push_back({{"do", s.action}, {"layer", "A"}, {"x", s.x}, {"y", s.y}});
    svtest::ScenarioRun run = svtest::RunScenario(CompScenario({Source("A", {{"2", 1}})}, actions));
    ASSERT_EQ(run.error, "");
    EXPECT_EQ(LayerNames(*run.host).size(), c.layersAfter);
  }
}

// Pixels of the drawn row (frame 0..300 x 0..15, background 35 grey): the
// buttons' faces and edges, up and pressed.
TEST(RipplefoldButtons, PicturesOfBothButtonsUpAndPressed) {
  const json doc = CompScenario({Source("A", {{"2", 1}})}, json::array());
  svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  svhost::Host& host = *run.host;
  svhost::EffectInstance& fx = *Named(host, "A").effects[0];
  // bg 35 * 257 = 0x2323: light 0x7323 -> 115, dark 0, face 0x0423 -> 4.
  const PF_Pixel bg{255, 35, 35, 35}, light{255, 115, 115, 115}, dark{255, 0, 0, 0}, face{255, 4, 4, 4};
  auto expect_pixel = [](svhost::DrawingSession& d, int x, int y, const PF_Pixel& want, const char* what) {
    const PF_Pixel got = d.Canvas().PixelAt(x, y);
    EXPECT_EQ(int(got.red), int(want.red)) << what << " at " << x << "," << y;
    EXPECT_EQ(int(got.green), int(want.green)) << what << " at " << x << "," << y;
  };
  struct Look {
    const char* name;
    int pressX; // 0: nothing pressed
    PF_Pixel repeatTop, repeatBottom, cleanTop, cleanBottom;
  } looks[] = {{"both up", 0, light, dark, light, dark},
               {"Repeat pressed", kRepeatX, dark, light, light, dark},
               {"Clean pressed", kCleanX, light, dark, dark, light}};
  for (const auto& look : looks) {
    SCOPED_TRACE(look.name);
    if (look.pressX) svhost::PressControl(host, fx, PF_Point{look.pressX, kRowY});
    std::unique_ptr<svhost::DrawingSession> drawn = svhost::DrawControl(host, fx);
    expect_pixel(*drawn, 5, 7, bg, "background");
    expect_pixel(*drawn, 130, 5, face, "Repeat face");
    expect_pixel(*drawn, 150, 1, look.repeatTop, "Repeat top edge");        // (x, y) to (r + 2, y), y = 1
    expect_pixel(*drawn, 150, 14, look.repeatBottom, "Repeat bottom edge"); // (x + 1, b) to (r, b), b = 14
    expect_pixel(*drawn, 200, 1, look.cleanTop, "Clean top edge");
    expect_pixel(*drawn, 200, 14, look.cleanBottom, "Clean bottom edge");
    if (look.pressX) svhost::ReleaseControl(host, fx, PF_Point{0, 40}); // release outside: nothing runs
  }
  EXPECT_EQ(LayerNames(host).size(), 1u);
}

json FollowScenario(int checkbox_a, int checkbox_b_second, bool activate) {
  json a = Source("A", {{"2", 2}, {"4", checkbox_a}});
  a["effects"].push_back(RipplefoldEffect({{"4", checkbox_b_second}}));
  json actions = json::array({Click("A", kRepeatX)});
  if (activate) actions.push_back({{"do", "activate"}, {"layer", "A"}});
  actions.push_back({{"do", "setFlag"}, {"layer", "A"}, {"flag", "video"}, {"value", false}});
  actions.push_back({{"do", "idle"}, {"count", 1}});
  return CompScenario({a}, actions);
}

TEST(RipplefoldFollow, CopiesFollowTheSourceVideoSwitchWhenAsked) {
  struct Case {
    const char* name;
    int first, second;
    bool activate;
    bool copiesVisible;
  } cases[] = {{"checkbox on", 1, 0, true, false},
               {"checkbox off", 0, 0, true, true},
               {"no active layer", 1, 1, false, true},
               {"two instances, the second on", 0, 1, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svtest::ScenarioRun run = svtest::RunScenario(FollowScenario(c.first, c.second, c.activate));
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(run.Messages().empty()) << run.Messages().front();
    svhost::Host& host = *run.host;
    for (const char* copy : {"[001]1", "[002]1", "Main[1]"})
      EXPECT_EQ(Named(host, copy).flags.video, c.copiesVisible) << copy;
    for (const char* null : {"[000]1Null", "[001]1Null", "[002]1Null"})
      EXPECT_FALSE(Named(host, null).flags.video) << null;
    const svhost::IdleLog& idle = host.idleLog();
    ASSERT_EQ(idle.hooks.size(), 1u);
    EXPECT_EQ(idle.hooks[0].result, 0);
    EXPECT_EQ(idle.hooks[0].maxSleep, 1000);
  }
}

// The source switched off, on and off again, an idle call after each: with
// the box on the copies and the master null follow every time, with it off
// they stay on; the base and copy nulls stay off throughout.
TEST(RipplefoldFollow, OffOnOffAgainMovesOnlyTheCopiesAndTheMasterNull) {
  struct Case {
    const char* name;
    int checkbox;
    bool follows;
  } cases[] = {{"checkbox on", 1, true}, {"checkbox off", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json actions = json::array({Click("A", kRepeatX), {{"do", "activate"}, {"layer", "A"}}});
    svtest::ScenarioRun run = svtest::RunScenario(CompScenario({Source("A", {{"2", 2}, {"4", c.checkbox}})}, actions));
    ASSERT_EQ(run.error, "");
    svhost::Host& host = *run.host;
    for (bool source_on : {false, true, false}) {
      SCOPED_TRACE(source_on ? "source on" : "source off");
      Named(host, "A").flags.video = source_on;
      host.RunIdle(1);
      for (const char* copy : {"[001]1", "[002]1", "Main[1]"})
        EXPECT_EQ(Named(host, copy).flags.video, c.follows ? source_on : true) << copy;
      for (const char* null : {"[000]1Null", "[001]1Null", "[002]1Null"})
        EXPECT_FALSE(Named(host, null).flags.video) << null;
    }
    EXPECT_TRUE(run.Messages().empty()) << run.Messages().front();
  }
}

TEST(RipplefoldFollow, ALayerNamedLikeACopyFollowsToo) {
  json a = Source("A", {{"2", 0}});
  json lookalike = {{"name", "[123]1"}, {"source", "plate"}};
  json actions = {{{"do", "activate"}, {"layer", "A"}},
                  {{"do", "setFlag"}, {"layer", "A"}, {"flag", "video"}, {"value", false}},
                  {{"do", "idle"}}};
  svtest::ScenarioRun run = svtest::RunScenario(CompScenario({a, lookalike}, actions));
  ASSERT_EQ(run.error, "");
  EXPECT_FALSE(Named(*run.host, "[123]1").flags.video);
}

TEST(RipplefoldFollow, AMissingSuiteMakesTheHookAnswerOneAndSleepLong) {
  svtest::ScenarioRun run =
      svtest::RunScenario(CompScenario({Source("A", {{"2", 0}})}, {{{"do", "activate"}, {"layer", "A"}}}));
  ASSERT_EQ(run.error, "");
  svhost::Host& host = *run.host;
  host.suites().Remove(kAEGPStreamSuite, kAEGPStreamSuiteVersion7);
  host.RunIdle(1);
  const svhost::IdleLog& idle = host.idleLog();
  ASSERT_EQ(idle.hooks.size(), 1u);
  EXPECT_EQ(idle.hooks[0].result, 1);
  EXPECT_EQ(idle.hooks[0].maxSleep, 1000);
  for (const auto& m : run.Messages()) EXPECT_EQ(m.find("exception"), std::string::npos) << m;
}

} // namespace

namespace {

// The host refuses the third AEGP_SetLayerParent with error 7, as a host
// running out of something would (source to base null, base null to master,
// then copy null 3 to master): the scenario's fault injection, through the
// real svhost.
TEST(RipplefoldRepeat, AHostRefusalInTheMiddleIsReportedWithTheButtonsUp) {
  json doc = CompScenario({Source("A", {{"2", 3}})}, {{{"do", "select"}, {"layers", {"A"}}}, Click("A", kRepeatX)});
  doc["faults"] = {{{"call", "AEGP_SetLayerParent"}, {"nth", 3}, {"error", 7}}};
  svtest::ScenarioRun run = svtest::RunScenario(doc, "", true);
  ASSERT_EQ(run.error, "");
  svhost::Host& host = *run.host;
  svhost::EffectInstance& fx = *Named(host, "A").effects[0];

  // What was built stays; the rest was not attempted.
  EXPECT_EQ(LayerNames(host), (std::vector<std::string>{"A", "[003]1", "[000]1Null", "[003]1Null", "Main[1]"}));
  EXPECT_EQ(Named(host, "[003]1Null").parent, nullptr);
  EXPECT_EQ(Named(host, "[003]1").transform.at("position").expression, std::nullopt);
  // A new layer becomes the selection; Repeat stopped before restoring the
  // saved one, so the last layer it made is selected.
  EXPECT_EQ(host.project().comps[0]->selection, std::vector<svhost::Layer*>{&Named(host, "[003]1Null")});
  // The user is told, once, with the host's error code.
  size_t told = 0;
  for (const auto& m : run.Messages())
    told += m.find("Repeat stopped: the host refused a step (error 7)") != std::string::npos;
  EXPECT_EQ(told, 1u);
  EXPECT_EQ(host.LastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE, 0); // the redraw after it is clean
  // Both buttons are up and nothing is tracked.
  auto* data = static_cast<const int32_t*>(host.handles().Lock(fx.sequenceData));
  EXPECT_EQ(data[0], 0); // repeatState
  EXPECT_EQ(data[1], 0); // cleanState
  EXPECT_EQ(data[2], 2); // runMarker
  EXPECT_EQ(data[3], 0); // trackedButton
  host.handles().Unlock(fx.sequenceData);
  // The trace shows the one injected failure, where the parenting stopped.
  std::vector<json> injected;
  for (const json& line : host.trace().Kept())
    if (line["args"].contains("injected")) injected.push_back(line);
  ASSERT_EQ(injected.size(), 1u);
  EXPECT_EQ(injected[0]["fn"], "AEGP_SetLayerParent");
  EXPECT_EQ(injected[0]["suite"], kAEGPLayerSuite);
  EXPECT_EQ(injected[0]["version"], 8);
  EXPECT_EQ(injected[0]["args"], (json{{"injected", true}}));
  EXPECT_EQ(injected[0]["result"], 7);
}

} // namespace

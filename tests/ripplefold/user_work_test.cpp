// Repeat and Clean on projects as users have them: a null as the source, a
// source named like the rig, a rig null the user duplicated, a parented
// source, long names, Repeat then Clean, extreme delays and missing suites.
// Whatever happens, the user's own layers stay, and stay where they were.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "expr/engine.h"
#include "project/layer_ops.h"
#include "rig_fixture.h"
#include "scenario/layer_sample.h"

namespace {

using namespace rftest;

constexpr const char* kCommandPrefix = "sv Ripplefold (EVENT): ";

json Source(const std::string& name, const json& params, const json& extra = json::object()) {
  json layer = {{"name", name}, {"source", "plate"}, {"effects", {RipplefoldEffect(params)}}};
  layer.update(extra);
  return layer;
}

json ClickAt(const std::string& layer, int x, double time) {
  json click = Click(layer, x);
  click["time"] = time;
  return click;
}

json SampleAt(const std::vector<double>& times, const std::string& layer) {
  return {{"do", "sample"}, {"times", times}, {"layers", {layer}}};
}

svhost::EffectInstance& EffectOf(svhost::Host& host, const std::string& layer) {
  return *Named(host, layer).effects.at(0);
}

void CleanInProcess(svhost::Host& host, svhost::EffectInstance& fx) {
  svhost::ClickControl(host, fx, PF_Point{kCleanX, kRowY});
}

size_t NullItemCount(svhost::Host& host) {
  size_t n = 0;
  for (const auto& item : host.project().items) n += item->kind == svhost::Item::Kind::Null;
  return n;
}

std::vector<double> StreamOf(const svhost::LayerSample& s, const std::string& stream) {
  for (const auto& [name, v] : s.values)
    if (name == stream) return v;
  return {};
}

// The run's only message is the effect's, and it is `text`.
void ExpectOnlyMessage(const svtest::ScenarioRun& run, const std::string& text) {
  ASSERT_EQ(run.Messages().size(), 1u) << run.Messages().front();
  EXPECT_EQ(run.Messages()[0], kCommandPrefix + text);
}

void ExpectNoMessages(const svtest::ScenarioRun& run) { EXPECT_TRUE(run.Messages().empty()) << run.Messages().front(); }

// Samples taken before Repeat and after Clean, in that order, name the same
// layer at the same times: its own values and world position are unchanged.
void ExpectSamplesRepeatThemselves(const svtest::ScenarioRun& run) {
  const auto samples = run.host->project().samples.All();
  ASSERT_EQ(samples.size() % 2, 0u);
  ASSERT_FALSE(samples.empty());
  const size_t half = samples.size() / 2;
  for (size_t i = 0; i < half; ++i) {
    const svhost::LayerSample& before = samples[i];
    const svhost::LayerSample& after = samples[half + i];
    SCOPED_TRACE("time " + std::to_string(before.time));
    EXPECT_EQ(after.time, before.time);
    EXPECT_EQ(StreamOf(after, "position"), StreamOf(before, "position"));
    EXPECT_EQ(after.worldPosition, before.worldPosition);
  }
}

const char* const kRefusedParented =
    "Repeat refused: the layer hangs from a parent, and hanging it from the rig would move it. Unparent it (or "
    "Clean its rig) first. Nothing was changed.";

// A card at [300, 200, 0] (or moving from there), Repeat at `repeat_time`
// with two copies, Clean at 3 s, sampled at 0, 1 and 2.5 s before and after;
// the host follows `rule` when a parent is deleted.
json RoundTrip(const json& position, double repeat_time, const char* rule) {
  json doc = CompScenario({Source("Card", {{"2", 2}, {"3", 0.5}}, {{"transform", {{"position", position}}}})},
                          {SampleAt({0, 1, 2.5}, "Card"), ClickAt("Card", kRepeatX, repeat_time),
                           ClickAt("Card", kCleanX, 3), SampleAt({0, 1, 2.5}, "Card")});
  doc["app"] = {{"deletedParent", rule}};
  return doc;
}

struct UserCase {
  const char* name;
  json doc;
  std::function<void(svtest::ScenarioRun&)> check;
};

std::vector<UserCase> UserCases() {
  const json moving = {{"keyframes", {{0, {300, 200, 0}}, {2, {500, 260, -40}}}}};
  const json still = json::array({300, 200, 0});
  const std::string name31(31, 'n'), name30(30, 'n');
  // (A name of 32 bytes or more is refused when the scenario loads: the
  // plug-in interface would cut it.)
  std::string card15a, card15;
  for (int i = 0; i < 15; ++i) card15 += "\xe5\x8d\xa1"; // 卡, two bytes in GBK
  card15a = card15 + "a";                                // 31 bytes
  const json in_place = {{"2", 1}, {"10", 0}};           // one copy, no step in depth: it stands on its source
  json delayed = CompScenario({Source("Card", {{"2", 3}, {"3", 0.3}})}, {Click("Card", kRepeatX)});
  json late = CompScenario({Source("Card", {{"2", 3}, {"3", 0.7}})}, {Click("Card", kRepeatX)});
  json far = CompScenario({Source("Card", {{"2", 999}, {"3", 100}})}, {Click("Card", kRepeatX)});
  far["comps"][0]["fps"] = 29.97;
  json no_keyframe_suite = CompScenario({Source("Card", {{"2", 2}})}, {Click("Card", kRepeatX)});
  no_keyframe_suite["faults"] = {{{"suite", kAEGPKeyframeSuite}, {"version", 1}}};
  json no_item_suite = CompScenario({Source("Card", {{"2", 2}})}, {Click("Card", kRepeatX), Click("Card", kCleanX)});
  no_item_suite["faults"] = {{{"suite", kAEGPItemSuite}, {"version", 3}}};
  json handle = {{"name", "Handle"},
                 {"source", "plate"},
                 {"flags", {{"null", true}}},
                 {"transform", {{"position", {100, 50, 0}}, {"rotationZ", 30}, {"scale", {50, 50, 50}}}}};

  return {
      {"a null source shares its item with its copies and a user layer",
       CompScenario(
           {Source("Card", {{"2", 2}}, {{"flags", {{"null", true}}}}), {{"name", "Other"}, {"source", "plate"}}},
           {Click("Card", kRepeatX), Click("Card", kCleanX)}),
       [](svtest::ScenarioRun& run) {
         ExpectNoMessages(run);
         EXPECT_EQ(LayerNames(*run.host), (std::vector<std::string>{"Card", "Other"}));
         EXPECT_NE(run.host->project().FindItem("plate"), nullptr);
         EXPECT_EQ(EffectOf(*run.host, "Card").plugin->MatchName(), "sv Ripplefold");
         EXPECT_EQ(NullItemCount(*run.host), 0u); // the rig's own nulls went with their items
       }},
      {"a user's duplicate of the master null keeps the item they share",
       CompScenario({Source("Card", {{"2", 1}})}, {Click("Card", kRepeatX)}),
       [](svtest::ScenarioRun& run) {
         svhost::Host& host = *run.host;
         svhost::Layer* controller = host.DuplicateLayer(Named(host, "Main[1]"));
         controller->name = "Controller";
         CleanInProcess(host, EffectOf(host, "Card"));
         ExpectNoMessages(run);
         EXPECT_EQ(LayerNames(host), (std::vector<std::string>{"Card", "Controller"}));
         EXPECT_TRUE(svhost::IsLiveItem(host.project(), Named(host, "Controller").source));
         EXPECT_EQ(NullItemCount(host), 1u);
       }},
      {"a source named like a copy of its own rig",
       CompScenario({Source("[001]1", {{"2", 2}})}, {Click("[001]1", kRepeatX)}),
       [](svtest::ScenarioRun& run) {
         svhost::Host& host = *run.host;
         svhost::EffectInstance& fx = *host.project().comps[0]->layers[0]->effects.at(0);
         CleanInProcess(host, fx);
         ExpectNoMessages(run);
         EXPECT_EQ(LayerNames(host), (std::vector<std::string>{"[001]1"}));
         EXPECT_EQ(host.project().comps[0]->layers[0]->id, 1);
         EXPECT_TRUE(host.IsLiveInstance(&fx));
       }},
      {"a source named like its master null",
       CompScenario({Source("Main[1]", {{"2", 1}})}, {Click("Main[1]", kRepeatX)}),
       [](svtest::ScenarioRun& run) {
         svhost::Host& host = *run.host;
         svhost::EffectInstance& fx = *host.project().comps[0]->layers[0]->effects.at(0);
         CleanInProcess(host, fx);
         ExpectNoMessages(run);
         EXPECT_EQ(LayerNames(host), (std::vector<std::string>{"Main[1]"}));
         EXPECT_TRUE(host.IsLiveInstance(&fx));
       }},
      {"a source hanging from a moved, rotated and scaled parent is refused",
       CompScenario({Source("Card", {{"2", 2}}, {{"parent", "Handle"}, {"transform", {{"position", still}}}}), handle},
                    {SampleAt({0}, "Card"), Click("Card", kRepeatX), SampleAt({0}, "Card")}),
       [](svtest::ScenarioRun& run) {
         ExpectOnlyMessage(run, kRefusedParented);
         EXPECT_EQ(LayerNames(*run.host), (std::vector<std::string>{"Card", "Handle"}));
         EXPECT_EQ(Named(*run.host, "Card").parent, &Named(*run.host, "Handle"));
         ExpectSamplesRepeatThemselves(run);
       }},
      {"a second Repeat is refused: the source hangs from the first rig",
       CompScenario({Source("Card", {{"2", 1}}, {{"transform", {{"position", {400, 300, 0}}}}})},
                    {Click("Card", kRepeatX), SampleAt({0}, "Card"), Click("Card", kRepeatX), SampleAt({0}, "Card")}),
       [](svtest::ScenarioRun& run) {
         ExpectOnlyMessage(run, kRefusedParented);
         EXPECT_EQ(LayerNames(*run.host).size(), 5u);
         ExpectSamplesRepeatThemselves(run);
         EXPECT_EQ(run.host->project().samples.All()[0].worldPosition, (std::array<double, 3>{400, 300, 0}));
       }},
      {"a name of 31 bytes may have been cut short: refused",
       CompScenario({Source(name31, {{"2", 1}})}, {Click(name31, kRepeatX)}),
       [](svtest::ScenarioRun& run) {
         ExpectOnlyMessage(run,
                           "Repeat refused: the layer's name is too long for the copies' expressions to find "
                           "it (at most 30 bytes). Nothing was changed.");
         EXPECT_EQ(LayerNames(*run.host).size(), 1u);
       }},
      {"fifteen double-byte characters and a letter: refused",
       CompScenario({Source(card15a, {{"2", 1}})}, {Click(card15a, kRepeatX)}),
       [](svtest::ScenarioRun& run) {
         ASSERT_EQ(run.Messages().size(), 1u);
         EXPECT_NE(run.Messages()[0].find("too long"), std::string::npos);
         EXPECT_EQ(LayerNames(*run.host).size(), 1u);
       }},
      {"names of 30 bytes are whole: the copies find their source",
       CompScenario(
           {Source(name30, in_place, {{"transform", {{"position", still}}}}),
            Source(card15, in_place, {{"transform", {{"position", {500, 100, 0}}}}})},
           {Click(name30, kRepeatX), Click(card15, kRepeatX), SampleAt({0}, "[001]1"), SampleAt({0}, "[001]2")}),
       [](svtest::ScenarioRun& run) {
         ExpectNoMessages(run);
         svhost::Host& host = *run.host;
         EXPECT_EQ(Named(host, "[001]1").transform.at("position").expressionError, std::nullopt);
         EXPECT_EQ(Named(host, "[001]2").transform.at("position").expressionError, std::nullopt);
         // Each copy stands where its source stands (no offset, no delay).
         EXPECT_EQ(host.project().samples.All()[0].worldPosition, (std::array<double, 3>{300, 200, 0}));
         EXPECT_EQ(host.project().samples.All()[1].worldPosition, (std::array<double, 3>{500, 100, 0}));
       }},
      {"Repeat then Clean: a still card, children keep their values", RoundTrip(still, 1, "keepValues"),
       [](svtest::ScenarioRun& run) {
         ExpectNoMessages(run);
         EXPECT_EQ(LayerNames(*run.host), (std::vector<std::string>{"Card"}));
         ExpectSamplesRepeatThemselves(run);
         EXPECT_EQ(run.host->project().samples.All()[0].worldPosition, (std::array<double, 3>{300, 200, 0}));
       }},
      {"Repeat then Clean: a still card, children keep their place", RoundTrip(still, 1, "keepPlace"),
       [](svtest::ScenarioRun& run) {
         ExpectNoMessages(run);
         ExpectSamplesRepeatThemselves(run);
         EXPECT_EQ(Named(*run.host, "Card").parent, nullptr);
       }},
      {"Repeat then Clean: a moving card, children keep their values", RoundTrip(moving, 1.5, "keepValues"),
       [](svtest::ScenarioRun& run) {
         ExpectNoMessages(run);
         ExpectSamplesRepeatThemselves(run);
         // Halfway between the keyframes at 1 s (a 2D layer stays at depth 0).
         EXPECT_EQ(run.host->project().samples.All()[1].worldPosition, (std::array<double, 3>{400, 230, 0}));
       }},
      {"Repeat then Clean: a moving card, children keep their place", RoundTrip(moving, 1.5, "keepPlace"),
       [](svtest::ScenarioRun& run) {
         ExpectNoMessages(run);
         ExpectSamplesRepeatThemselves(run);
       }},
      {"999 copies 100 s apart at 29.97 fps do not fit a time value", far,
       [](svtest::ScenarioRun& run) {
         // 716 x 100 s x 30000 ticks a second is beyond 2^31 - 1; copy 715 still fits.
         ExpectOnlyMessage(run,
                           "Repeat refused: copy 716 would start at 71600 s, beyond the times the host holds "
                           "at this rate. Nothing was changed.");
         EXPECT_EQ(LayerNames(*run.host).size(), 1u);
       }},
      {"0.3 s apart: copy 3 starts at frame 27", delayed,
       [](svtest::ScenarioRun& run) {
         ExpectNoMessages(run);
         for (const auto& [copy, frame] :
              std::vector<std::pair<const char*, A_long>>{{"[001]1", 9}, {"[002]1", 18}, {"[003]1", 27}}) {
           SCOPED_TRACE(copy);
           EXPECT_EQ(Named(*run.host, copy).offset.value, frame);
           EXPECT_EQ(Named(*run.host, copy).offset.scale, 30u);
         }
       }},
      {"0.7 s apart: copy 3 starts at frame 63", late,
       [](svtest::ScenarioRun& run) { EXPECT_EQ(Named(*run.host, "[003]1").offset.value, 63); }},
      {"no keyframe suite: Repeat refuses before building and holds nothing", no_keyframe_suite,
       [](svtest::ScenarioRun& run) {
         ExpectOnlyMessage(run, "Repeat refused: the host lacks a suite it needs (error 516). Nothing was changed.");
         EXPECT_EQ(LayerNames(*run.host), (std::vector<std::string>{"Card"}));
       }},
      {"no item suite: Clean refuses before deleting and puts the cursor back", no_item_suite,
       [](svtest::ScenarioRun& run) {
         ExpectOnlyMessage(run, "Clean refused: the host lacks a suite it needs (error 516). Nothing was changed.");
         EXPECT_EQ(LayerNames(*run.host).size(), 7u); // the source and the rig of two copies
         EXPECT_EQ(run.host->ui().cursorsSet, (std::vector<PF_CursorType>{PF_Cursor_WATCH_N_WAIT, PF_Cursor_ARROW}));
       }},
  };
}

TEST(RipplefoldUserWork, RepeatAndCleanKeepTheUsersLayersWhereTheyWere) {
  for (UserCase& c : UserCases()) {
    SCOPED_TRACE(c.name);
    svtest::ScenarioRun run = svtest::RunScenario(c.doc);
    ASSERT_EQ(run.error, "");
    c.check(run);
  }
}

// A source named with every kind of odd byte sequence: the copies'
// expressions name exactly that layer, whatever bytes follow a lead byte. A
// name that could close the literal early would put the copy at [7, 7, 7] or
// make it loop; instead the copy stands on its source, without error.
TEST(RipplefoldUserWork, OddBytesInTheSourceNameNeverEscapeTheLiteral) {
  const std::pair<const char*, std::string> names[] = {
      {"lone lead byte before a quote", "\x81\"),[7,7,7]//"},
      {"double-byte character before a quote", "\xb2\xe3\"),[7,7,7]//"}, // 层
      {"lead byte and backslash, then a quote", "\x81\\\"),[7,7,7]//"},
      {"lead byte before a control byte", "a\x81\x01z"},
      {"lead byte before 0x7F and 0xFF", "\x81\x7f\x81\xff"},
      {"lead byte at the end", "card\x81"},
      {"bytes that lead nothing", "\x80\xff\"\x80"},
      {"trail bytes at the edges of their ranges", "\x81\x40\x81\x7e\x81\x80\x81\xfe"},
      {"a pair, then a lone lead byte and a quote", "\xfe\xfe\xfe\""},
      {"a loop that would hang the run", "\x81\");while(1){};//"},
  };
  for (const auto& [what, name] : names) {
    SCOPED_TRACE(what);
    svtest::ScenarioRun run = svtest::RunScenario(
        CompScenario({Source("Card", {{"2", 1}, {"10", 0}}, {{"transform", {{"position", {300, 200, 0}}}}})}, {}));
    ASSERT_EQ(run.error, "");
    svhost::Host& host = *run.host;
    svhost::Layer& source = Named(host, "Card");
    source.name = name; // as the user typed it, in the host's code page
    svhost::ClickControl(host, *source.effects.at(0), PF_Point{kRepeatX, kRowY});
    ExpectNoMessages(run);
    svhost::Layer& copy = *host.project().comps[0]->layers.at(1);
    ASSERT_EQ(copy.name, "[001]1");
    host.expressions().ForgetValues();
    const svhost::LayerSample sample = svhost::SampleLayer(host.expressions(), copy, 0.5);
    EXPECT_EQ(copy.transform.at("position").expressionError, std::nullopt);
    EXPECT_EQ(sample.worldPosition, (std::array<double, 3>{300, 200, 0}));
  }
}

// The example a user reads first: Repeat at 2 s, then Clean. The card's own
// position and its place in the composition are the same before Repeat,
// while the rig stands and after Clean.
TEST(RipplefoldUserWork, TheExampleShowsTheCardWhereItWasAfterClean) {
  json doc;
  std::ifstream(svtest::ExamplesDir() + "/ripplefold.json") >> doc;
  doc["comps"][0]["layers"][0]["effects"][0]["plugin"] = SV_RIPPLEFOLD_SO;
  svtest::ScenarioRun run = svtest::RunScenario(doc);
  ASSERT_EQ(run.error, "");
  ExpectNoMessages(run);
  const auto samples = run.host->project().samples.All();
  ASSERT_EQ(samples.size(), 12u); // Card at 0, 2, 4 s; Card and copy 1; Card again
  const std::array<double, 3> expected[] = {{400, 300, 0}, {950, 550, 0}, {1500, 800, 0}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("time " + std::to_string(samples[i].time));
    EXPECT_EQ(samples[i].worldPosition, expected[i]);
    EXPECT_EQ(samples[3 + i].worldPosition, expected[i]); // hanging from the rig
    EXPECT_EQ(samples[9 + i].layer, "Card");
    EXPECT_EQ(samples[9 + i].worldPosition, expected[i]);
    EXPECT_EQ(StreamOf(samples[9 + i], "position"), StreamOf(samples[i], "position"));
  }
  EXPECT_EQ(LayerNames(*run.host), (std::vector<std::string>{"Card"}));
}

} // namespace

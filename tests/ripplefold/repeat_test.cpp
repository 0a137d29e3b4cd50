// Repeat through svhost, end to end: the real plug-in's button is clicked in
// the effect panel and the composition is read back.
#include <gtest/gtest.h>

#include "expected_expressions.h"
#include "report/plugin_info.h"
#include "report/project_json.h"
#include "rig_fixture.h"

namespace {

using namespace rftest;

// A source layer starting at 1 s whose position is keyframed at 0 s and 2 s
// of layer time, with `copies` copies 0.5 s apart.
json KeyframedSource(const json& params) {
  // Parameter keys are indexes written as strings ("2" is the copy count, "3" the delay). Offset 1
  // places layer time 0 at composition time 1 s.
  return {{"name", "Src"},
          {"source", "plate"},
          {"offset", 1},
          {"transform", {{"position", {{"keyframes", {{0, {100, 200, 0}}, {2, {300, 400, 50}}}}}}}},
          {"effects", {RipplefoldEffect(params)}}};
}

// One layer's expected state, in stacking order.
struct LayerExpect {
  std::string name;
  A_long id;
  A_long parent; // 0 for none
  bool video, threeD, shy, null;
  A_long offset; // in 30ths of a second
};

// Layers are matched by index, so the stacking order must match exactly. Offsets use a scale of
// 30, so for example a value of 45 means 1.5 s.
void ExpectLayers(svhost::Host& host, const std::vector<LayerExpect>& expected) {
  const auto& layers = host.project().comps.at(0)->layers;
  ASSERT_EQ(layers.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const LayerExpect& e = expected[i];
    const svhost::Layer& l = *layers[i];
    SCOPED_TRACE("index " + std::to_string(i) + " " + e.name);
    EXPECT_EQ(l.DisplayName(), e.name);
    EXPECT_EQ(l.id, e.id);
    EXPECT_EQ(l.parent ? l.parent->id : 0, e.parent);
    EXPECT_EQ(l.flags.video, e.video);
    EXPECT_EQ(l.flags.threeD, e.threeD);
    EXPECT_EQ(l.flags.shy, e.shy);
    EXPECT_EQ(l.flags.null, e.null);
    EXPECT_EQ(l.offset.value, e.offset);
    EXPECT_EQ(l.offset.scale, 30u);
  }
}

TEST(RipplefoldRepeat, ThreeCopiesOfAKeyframedLayer) {
  const json actions = {{{"do", "select"}, {"layers", {"Src"}}}, Click("Src", kRepeatX)};
  // Three copies 0.5 s apart. Copy k's offset is therefore the source's 30 plus k × 15, which
  // gives 45, 60 and 75 below.
  svtest::ScenarioRun run = svtest::RunScenario(CompScenario({KeyframedSource({{"2", 3}, {"3", 0.5}})}, actions));
  ASSERT_EQ(run.error, "");
  svhost::Host& host = *run.host;
  EXPECT_TRUE(run.Messages().empty()) << run.Messages().front();

  // Source 1, master 2, base 3, then copy k and its null from k = 3 down.
  ExpectLayers(host, {{"Src", 1, 3, true, false, false, false, 30},
                      {"[001]1", 8, 9, true, false, true, false, 45},
                      {"[002]1", 6, 7, true, false, true, false, 60},
                      {"[003]1", 4, 5, true, false, true, false, 75},
                      {"[000]1Null", 3, 2, false, true, true, true, 0},
                      {"[001]1Null", 9, 2, false, true, true, true, 0},
                      {"[002]1Null", 7, 2, false, true, true, true, 0},
                      {"[003]1Null", 5, 2, false, true, true, true, 0},
                      {"Main[1]", 2, 0, true, true, false, true, 0}});

  // The source's keyframes lose the base null's position (the composition's
  // centre); their times stay.
  const svhost::Stream& pos = Named(host, "Src").transform.at("position");
  // Keyframe times are in 30ths of layer time: 0 and 60 are the 0 s and 2 s keys. Each value loses
  // Main[1]'s position (960, 540): 100−960 = −860, 200−540 = −340, 300−960 = −660, 400−540 = −140.
  ASSERT_EQ(pos.keyframes.size(), 2u);
  EXPECT_EQ(pos.keyframes[0].time.value, 0);
  EXPECT_EQ(pos.keyframes[1].time.value, 60);
  EXPECT_EQ(pos.keyframes[0].value, (std::vector<double>{-860, -340, 0}));
  EXPECT_EQ(pos.keyframes[1].value, (std::vector<double>{-660, -140, 50}));
  EXPECT_FALSE(pos.expression);

  // Copies keep no keyframes and no effect; the source keeps its instance.
  for (const char* copy : {"[001]1", "[002]1", "[003]1"}) {
    SCOPED_TRACE(copy);
    const svhost::Layer& l = Named(host, copy);
    EXPECT_TRUE(l.effects.empty());
    for (const auto& [name, stream] : l.transform) EXPECT_TRUE(stream.keyframes.empty()) << name;
    // With their keyframes gone, copies hold the source's first key value as a static position.
    EXPECT_EQ(l.transform.at("position").value, (std::vector<double>{-860, -340, 0}));
  }
  EXPECT_EQ(Named(host, "Src").effects.size(), 1u);
  // Main[1] sits at the composition's centre. The copy nulls under it sit at the origin.
  for (const char* null : {"Main[1]", "[000]1Null", "[001]1Null"}) {
    SCOPED_TRACE(null);
    const svhost::Layer& l = Named(host, null);
    EXPECT_EQ(l.transform.at("anchorPoint").value, (std::vector<double>{0, 0, 0}));
    const std::vector<double> expected =
        std::string(null) == "Main[1]" ? std::vector<double>{960, 540, 0} : std::vector<double>{0, 0, 0};
    EXPECT_EQ(l.transform.at("position").value, expected);
  }

  // The expressions of copy 3 and its null, byte for byte.
  const svhost::Layer& null3 = Named(host, "[003]1Null");
  EXPECT_EQ(Expression(null3, "rotationZ"), NullZRotate3());
  EXPECT_EQ(Expression(null3, "rotationX"), NullXRotate3());
  EXPECT_EQ(Expression(null3, "rotationY"), NullYRotate3());
  EXPECT_EQ(Expression(null3, "position"), NullPosition3());
  for (const char* none : {"anchorPoint", "scale", "orientation", "opacity"})
    EXPECT_EQ(Expression(null3, none), "(none)");
  const svhost::Layer& copy3 = Named(host, "[003]1");
  EXPECT_EQ(Expression(copy3, "scale"), CopyScale3());
  EXPECT_EQ(Expression(copy3, "opacity"), CopyOpacity3());
  EXPECT_EQ(Expression(copy3, "anchorPoint"), CopyFollow3("anchorPoint"));
  EXPECT_EQ(Expression(copy3, "position"), CopyFollow3("position"));
  EXPECT_EQ(Expression(copy3, "orientation"), CopyFollow3("orientation"));
  EXPECT_EQ(Expression(copy3, "rotationX"), CopyFollow3("rotationX"));
  EXPECT_EQ(Expression(copy3, "rotationY"), CopyFollow3("rotationY"));
  // The copy's rotationZ expression is expected to follow the source's property named "rotation",
  // not "rotationZ".
  EXPECT_EQ(Expression(copy3, "rotationZ"), CopyFollow3("rotation"));
  // Copy 1's delay term multiplies by its copy number, 1.
  EXPECT_NE(Expression(Named(host, "[001]1"), "position").find("time-1*"), std::string::npos);

  // The selection is restored; project.json shows it, the parents by ID,
  // the expressions decoded and the nulls' items.
  const json doc = svhost::ProjectToJson(host);
  const json& layers = doc["comps"][0]["layers"];
  EXPECT_EQ(layers[0]["selected"], true);
  for (size_t i = 1; i < layers.size(); ++i) EXPECT_EQ(layers[i]["selected"], false);
  EXPECT_EQ(layers[0]["parent"], 3);
  EXPECT_EQ(layers[8]["parent"], nullptr);
  // The expression is stored GBK-encoded. project.json is expected to hold its UTF-8 conversion.
  EXPECT_EQ(layers[3]["transform"]["scale"]["expression"], svhost::GbkToUtf8(CopyScale3()));
  EXPECT_NE(layers[3]["transform"]["scale"]["expression"].get<std::string>().find("\xe9\x87\x8d\xe5\xa4\x8d"),
            std::string::npos); // "重复" of the Repeat Delay label, as UTF-8
  size_t nulls = 0;
  for (const auto& item : doc["items"]) nulls += item["kind"] == "null";
  // Five null items, one per null layer: four copy nulls plus Main[1].
  EXPECT_EQ(nulls, 5u);
  // Brightness & Contrast went on and off the source.
  EXPECT_EQ(Named(host, "Src").effects.at(0)->plugin->MatchName(), "sv Ripplefold");
}

// The copy count is rounded to the nearest whole number, while offsets of 30 + 30 × k × delay are
// truncated. For example, 0.25 s gives 37.5→37, 45, 52.5→52, and −0.5 s gives 15, then 0.
TEST(RipplefoldRepeat, CopyCountsAndDelays) {
  struct Case {
    const char* name;
    double copies, delay;
    std::vector<std::string> layers;
    std::vector<A_long> copyOffsets; // copy 1 first, in 30ths
  } cases[] = {
      {"one copy", 1, 0.5, {"Src", "[001]1", "[000]1Null", "[001]1Null", "Main[1]"}, {45}},
      {"no copies", 0, 0.5, {"Src", "[000]1Null", "Main[1]"}, {}},
      {"2.5 rounds to 3, offsets truncated",
       2.5,
       0.25,
       {"Src", "[001]1", "[002]1", "[003]1", "[000]1Null", "[001]1Null", "[002]1Null", "[003]1Null", "Main[1]"},
       {37, 45, 52}},
      {"2.49 rounds to 2",
       2.49,
       0,
       {"Src", "[001]1", "[002]1", "[000]1Null", "[001]1Null", "[002]1Null", "Main[1]"},
       {30, 30}},
      {"negative delay",
       2,
       -0.5,
       {"Src", "[001]1", "[002]1", "[000]1Null", "[001]1Null", "[002]1Null", "Main[1]"},
       {15, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svtest::ScenarioRun run = svtest::RunScenario(
        CompScenario({KeyframedSource({{"2", c.copies}, {"3", c.delay}})}, {Click("Src", kRepeatX)}));
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(run.Messages().empty()) << run.Messages().front();
    EXPECT_EQ(LayerNames(*run.host), c.layers);
    for (size_t k = 0; k < c.copyOffsets.size(); ++k)
      EXPECT_EQ(Named(*run.host, "[00" + std::to_string(k + 1) + "]1").offset.value, c.copyOffsets[k]);
    // Src is parented to the base null even when no copies are made.
    EXPECT_EQ(Named(*run.host, "Src").parent, &Named(*run.host, "[000]1Null"));
  }
}

// With two instances on Src, clicking either one builds the same single set. Copies carry no
// instance, and Src keeps both.
TEST(RipplefoldRepeat, TwoInstancesOnOneLayerEitherBuildsASetWithoutInstances) {
  for (int effect : {0, 1}) {
    SCOPED_TRACE("instance " + std::to_string(effect));
    json src = KeyframedSource({{"2", 2}});
    src["effects"].push_back(RipplefoldEffect({{"2", 2}}));
    svtest::ScenarioRun run = svtest::RunScenario(CompScenario({src}, {Click("Src", kRepeatX, effect)}));
    ASSERT_EQ(run.error, "");
    EXPECT_TRUE(run.Messages().empty()) << run.Messages().front();
    EXPECT_EQ(LayerNames(*run.host), (std::vector<std::string>{"Src", "[001]1", "[002]1", "[000]1Null", "[001]1Null",
                                                               "[002]1Null", "Main[1]"}));
    EXPECT_TRUE(Named(*run.host, "[001]1").effects.empty());
    EXPECT_TRUE(Named(*run.host, "[002]1").effects.empty());
    EXPECT_EQ(Named(*run.host, "Src").effects.size(), 2u);
  }
}

// In the JavaScript string literal, a quote in the layer name becomes \" and a backslash becomes
// \\. kTd is the delay label the expression reads.
TEST(RipplefoldRepeat, ALayerNameWithAQuoteIsEscapedInTheExpressions) {
  json src = KeyframedSource({{"2", 1}});
  src["name"] = "My \"best\" \\ layer";
  svtest::ScenarioRun run = svtest::RunScenario(CompScenario({src}, {Click(src["name"].get<std::string>(), kRepeatX)}));
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(Expression(Named(*run.host, "[001]1"), "position"),
            "src=thisComp.layer(\"My \\\"best\\\" \\\\ layer\"); lt=time-1*src.effect(\"sv Ripplefold\")(\"" + kTd +
                "\"); src.position.valueAtTime(lt)");
}

// A layer with no name is shown by its source item's name, and the expressions refer to it by that
// name. Only the expression's prefix is compared.
TEST(RipplefoldRepeat, ALayerWithoutANameIsNamedByItsSource) {
  json src = KeyframedSource({{"2", 1}});
  src.erase("name");
  svtest::ScenarioRun run = svtest::RunScenario(CompScenario({src}, {Click("plate", kRepeatX)}));
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(Expression(Named(*run.host, "[001]1Null"), "rotationZ").substr(0, 24), "thisComp.layer(\"plate\").");
}

} // namespace

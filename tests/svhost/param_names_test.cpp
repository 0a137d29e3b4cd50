// Parameters by English name: scenario files may write a parameter's name
// where they would write its index, project.json names each parameter next
// to its index, and a name given beside its own number, or a name the effect
// does not have, is refused naming the key.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "host/host.h"
#include "project/param_names.h"
#include "report/project_json.h"
#include "scenario_run.h"
#include "test_paths.h"

using nlohmann::json;

namespace {

// A parameter's key as scenario files write it, with the index it must map to.
struct NamedParam {
  const char* key;
  int index;
};

// Worked out from the effects' parameter lists, not from the table.
const NamedParam kRipplefold[] = {
    {"copies", 2},         {"layerDelay", 3},     {"copyVisibility", 4}, {"xOffset", 8},
    {"yOffset", 9},        {"zOffset", 10},       {"xRotate", 11},       {"yRotate", 12},
    {"zRotate", 13},       {"scale", 14},         {"opacity", 15},       {"xOffsetRandom", 16},
    {"yOffsetRandom", 17}, {"zOffsetRandom", 18}, {"repeatDelay", 21},   {"transformDelay", 22},
};
// Indexes left out of this list, such as 3, 10, 11, 22, 23, 34, 35 and 46, must be group starts,
// group ends or no-data parameters. The check of every valued parameter below requires this.
const NamedParam kWavecrest[] = {
    {"audioLayer", 1},
    {"channel", 2},
    {"scale", 4},
    {"q", 5},
    {"subBase", 6},
    {"base", 7},
    {"mid", 8},
    {"treble", 9},
    {"range1Active", 12},
    {"range1Type", 13},
    {"range1CornerA", 14},
    {"range1CornerB", 15},
    {"range1Falloff", 16},
    {"range1FalloffTime", 17},
    {"range1Preset", 18},
    {"range1Min", 19},
    {"range1Max", 20},
    {"range1Output", 21},
    {"range2Active", 24},
    {"range2Type", 25},
    {"range2CornerA", 26},
    {"range2CornerB", 27},
    {"range2Falloff", 28},
    {"range2FalloffTime", 29},
    {"range2Preset", 30},
    {"range2Min", 31},
    {"range2Max", 32},
    {"range2Output", 33},
    {"range3Active", 36},
    {"range3Type", 37},
    {"range3CornerA", 38},
    {"range3CornerB", 39},
    {"range3Falloff", 40},
    {"range3FalloffTime", 41},
    {"range3Preset", 42},
    {"range3Min", 43},
    {"range3Max", 44},
    {"range3Output", 45},
    {"useCompFps", 47},
    {"keyframesPerSecond", 48},
};

// Builds a scenario with one 64x48 solid and one comp whose only layer, "Card", carries one
// Ripplefold effect with `params`. This is why errors and lookups use
// comps[0].layers[0].effects[0].
json RipplefoldScenario(const json& params, const json& actions = json::array()) {
  return {{"items", {{{"id", "plate"}, {"solid", {{"width", 64}, {"height", 48}, {"color", {255, 9, 9, 9}}}}}}},
          {"comps",
           {{{"id", "main"},
             {"width", 64},
             {"height", 48},
             {"layers",
              {{{"name", "Card"},
                {"source", "plate"},
                {"effects", {{{"plugin", svtest::RipplefoldPlugin()}, {"params", params}}}}}}}}}},
          {"actions", actions}};
}

// The parameter entry of project.json with this index.
json ParamEntry(const svtest::ScenarioRun& run, int index) {
  // Every call converts the whole host project to JSON again and scans the first effect's params
  // for a matching "index". If no entry matches, the result is JSON null.
  const json doc = svhost::ProjectToJson(*run.host);
  for (const json& p : doc["comps"][0]["layers"][0]["effects"][0]["params"])
    if (p["index"] == index) return p;
  return nullptr;
}

} // namespace

// For each effect, the test checks the table in both directions for every listed key. It also
// checks that the table holds no names beyond those listed, and that the unnamed indexes are
// exactly the valueless ones.
TEST(ParamNames, EveryValuedParameterHasItsNameAndNoOtherHasOne) {
  struct Effect {
    const char* matchName;
    std::string plugin;
    std::vector<NamedParam> expected;
  } effects[] = {
      {"sv Ripplefold", svtest::RipplefoldPlugin(), {std::begin(kRipplefold), std::end(kRipplefold)}},
      {"sv Wavecrest", svtest::WavecrestPlugin(), {std::begin(kWavecrest), std::end(kWavecrest)}},
  };
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.matchName);
    svhost::Host host;
    const svhost::LoadedPlugin& plugin = host.LoadPlugin(e.plugin);
    ASSERT_EQ(plugin.MatchName(), e.matchName);
    std::set<int> named;
    for (const NamedParam& n : e.expected) {
      SCOPED_TRACE(n.key);
      EXPECT_EQ(svhost::ParamIndexNamed(e.matchName, n.key), n.index);
      EXPECT_EQ(svhost::ParamNameAt(e.matchName, n.index), n.key);
      named.insert(n.index);
    }
    EXPECT_EQ(svhost::ParamNamesOf(e.matchName).size(), e.expected.size());
    // The unnamed ones are exactly those without a value to set.
    for (size_t i = 1; i < plugin.params.size(); ++i) {
      const PF_ParamType type = plugin.params[i].def.param_type;
      const bool valueless = type == PF_Param_GROUP_START || type == PF_Param_GROUP_END || type == PF_Param_NO_DATA;
      EXPECT_EQ(named.count(int(i)) == 0, valueless) << "parameter " << i;
    }
  }
  // An effect with no table has no names. Looking up a name there returns 0, which lies outside
  // the 1-based range of settable indexes.
  EXPECT_TRUE(svhost::ParamNamesOf("sv Other").empty());
  EXPECT_EQ(svhost::ParamIndexNamed("sv Other", "copies"), 0);
}

TEST(ParamNames, ScenarioSetsByNameAndProjectJsonNamesEachIndex) {
  // Parameters are set in four ways: by name and by a numeric string key ("8") in params, and by
  // name and by number in the actions.
  const svtest::ScenarioRun run = svtest::RunScenario(
      RipplefoldScenario({{"copies", 12}, {"zRotate", 14}, {"8", 5}},
                         {{{"do", "set"}, {"layer", "Card"}, {"param", "layerDelay"}, {"value", 0.25}},
                          {{"do", "set"}, {"layer", "Card"}, {"param", 9}, {"value", -3}}}));
  ASSERT_EQ(run.error, "");
  struct Case {
    int index;
    double value;
    json name;
  } cases[] = {{2, 12, "copies"},       {13, 14, "zRotate"}, {8, 5, "xOffset"},
               {3, 0.25, "layerDelay"}, {9, -3, "yOffset"},  {10, 10, "zOffset"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const json p = ParamEntry(run, c.index);
    EXPECT_EQ(p["value"], c.value);
    EXPECT_EQ(p["name"], c.name);
  }
  // Group starts carry no name.
  EXPECT_FALSE(ParamEntry(run, 1).contains("name"));
  EXPECT_FALSE(ParamEntry(run, 5).contains("name"));
}

// "range1Active" is a Wavecrest name, so Ripplefold refuses it with the same message as a
// misspelling. Because "copies" is a key but "Copies" is refused, names match case-sensitively.
TEST(ParamNames, NameBesideItsNumberOrUnknownNameIsRefusedNamingTheKey) {
  // The JSON path to the effect's params object, which each error names before the key it refuses.
  const std::string params = "comps[0].layers[0].effects[0].params.";
  struct Case {
    const char* name;
    json doc;
    std::string expected; // after "<file>: "
  } cases[] = {
      {"name and number of one parameter", RipplefoldScenario({{"copies", 3}, {"2", 4}}),
       params + "copies: parameter 2 is already set by \"2\": give its name or its number, not both"},
      {"unknown name", RipplefoldScenario({{"copys", 3}}),
       params + "copys: not a parameter index of this effect (1 to 23) nor one of its parameter names"},
      {"another effect's name", RipplefoldScenario({{"range1Active", 1}}),
       params + "range1Active: not a parameter index of this effect (1 to 23) nor one of its parameter names"},
      {"unknown name in a set action",
       RipplefoldScenario(json::object(), {{{"do", "set"}, {"layer", "Card"}, {"param", "Copies"}, {"value", 2}}}),
       "actions[0].param: no parameter of this effect has this name (value \"Copies\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const svtest::ScenarioRun run = svtest::RunScenario(c.doc);
    // Errors begin with the scenario file name and ": ". Only the text after the first ": " is
    // compared, so the file name does not affect the result.
    const size_t at = run.error.find(": ");
    ASSERT_NE(at, std::string::npos) << run.error;
    EXPECT_EQ(run.error.substr(at + 2), c.expected);
  }
}

// Any other effect is named by its own labels: printable ASCII, not a
// number, held by no other parameter, on a parameter that holds a value.
TEST(ParamNames, AnyOtherEffectIsNamedByItsOwnLabels) {
  // Builds a ParamState with only its type and label set, which is all the label-based naming
  // reads.
  auto param = [](PF_ParamType type, const std::string& label) {
    svhost::ParamState p;
    p.def.param_type = type;
    p.nameBytes = label;
    return p;
  };
  const std::vector<svhost::ParamState> params = {
      param(PF_Param_LAYER, ""),           // 0: the input layer
      param(PF_Param_SLIDER, "Amount"),    // 1: named
      param(PF_Param_COLOR, "Tint"),       // 2: twice, so by number
      param(PF_Param_POPUP, "Tint"),       // 3
      param(PF_Param_SLIDER, "\xb4\xf3"),  // 4: not ASCII
      param(PF_Param_SLIDER, "12"),        // 5: a number
      param(PF_Param_GROUP_START, "Look"), // 6: holds no value
      param(PF_Param_CHECKBOX, "Look up"), // 7: named
      param(PF_Param_GROUP_END, ""),       // 8
  };
  // Only 1 and 7 qualify. 2 and 3 share "Tint", 4 is not ASCII, 5 is a number, and 0, 6 and 8 hold
  // no value or have empty labels.
  const std::vector<std::pair<int, std::string>> expected = {{1, "Amount"}, {7, "Look up"}};
  std::vector<std::pair<int, std::string>> names;
  // "x Mine" has no table of its own, so its names come from the labels, and the result is
  // compared in order.
  for (const svhost::ParamName& n : svhost::ParamNamesOf("x Mine", params)) names.push_back({n.index, n.key});
  EXPECT_EQ(names, expected);
  EXPECT_EQ(svhost::ParamIndexNamed("x Mine", params, "Amount"), 1);
  // "Tint" is held by two parameters, so the lookup returns 0 and index 2 gets an empty name.
  EXPECT_EQ(svhost::ParamIndexNamed("x Mine", params, "Tint"), 0);
  EXPECT_EQ(svhost::ParamNameAt("x Mine", params, 7), "Look up");
  EXPECT_EQ(svhost::ParamNameAt("x Mine", params, 2), "");
  // Our own effects keep their English names, whatever their labels.
  EXPECT_EQ(svhost::ParamIndexNamed("sv Ripplefold", params, "copies"), 2);
  EXPECT_EQ(svhost::ParamIndexNamed("sv Ripplefold", params, "Amount"), 0);
}

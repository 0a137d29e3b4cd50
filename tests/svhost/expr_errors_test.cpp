// Expression errors are loud and precise: every disabled expression is told
// to the engine's sink (the host's messages: stderr and project.json), the
// text names what is wrong (an unbound name, a member the object does not
// have, a parameter label with the labels the effect has), error texts are
// one line, and `svhost run --strict` fails a run with any of them.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "expr/engine.h"
#include "project/model.h"
#include "run_process.h"
#include "test_paths.h"
#include "two_layer_scene.h"

namespace {

using Values = std::vector<double>;
using Scene = svtest::EngineScene;

// Checks that a failing expression falls back to its stream's own value and leaves one whole error
// text naming the fault. Each case builds a fresh scene, sets an expression on a layer's stream,
// evaluates it and reads back the error. Other tests give layer B an effect with labelled sliders,
// count reports through the engine's OnDisabled callback over repeated evaluations, and run the
// svhost executable on a written scenario with and without --strict, reading the project.json each
// run writes.
TEST(ExpressionErrors, MessagesNameWhatIsWrong) {
  struct Case {
    const char* name;
    const char* text;
    std::string error; // the whole error text of A's opacity
  } cases[] = {
      {"a misspelt name", "valu * 2", "layer \"A\", opacity: valu is not defined"},
      {"a name the host has and svhost has not", "sampleImage([0, 0])[0]",
       "layer \"A\", opacity: not supported: sampleImage"},
      {"a misspelt layer member", "thisLayer.widht", "layer \"A\", opacity: layer \"A\" has no member 'widht'"},
      {"a misspelt member of another layer", "x = 1\nthisComp.layer(\"B\").opactiy + x",
       "layer \"A\", opacity: layer \"B\" has no member 'opactiy'"},
      {"a misspelt member of another layer's transform group", "thisComp.layer(\"B\").transform.opactiy",
       "layer \"A\", opacity: layer \"B\" has no member 'opactiy'"},
      {"a misspelt composition member", "thisComp.widht / 2",
       "layer \"A\", opacity: the composition has no member 'widht'"},
      {"a line break in an engine message stays out", "'a\\nb'",
       "layer \"A\", opacity: the expression gives a b where a number is needed"},
      {"a line break in a quoted token stays out", "1 'x\\\ny'",
       "layer \"A\", opacity: syntax error: expected ';' or a line break, found ''x\\ y'' at character 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.a, "opacity").expression = c.text;
    // Every case expects the same 100 whatever the text, so the result comes from the stream and
    // not from the broken expression.
    EXPECT_EQ(s.Eval(s.a, "opacity", 1.0), Values{100});
    // The last two cases check that a line break inside the engine's message or inside a quoted
    // token comes out as a space, keeping the text on one line.
    EXPECT_EQ(s.Error(s.a, "opacity"), c.error);
  }
}

TEST(ExpressionErrors, AMisspeltParameterListsTheLabelsTheEffectHas) {
  Scene s;
  auto fx = std::make_unique<svhost::EffectInstance>();
  fx->layer = s.b;
  // The message names the effect by this serial: "effect 3".
  fx->serial = 3;
  fx->params.resize(3); // 0 is the input layer
  // Only indices 1 and 2 become sliders, and those are the two labels the error lists, in
  // parameter order.
  for (size_t i = 1; i < 3; ++i) fx->params[i].def.param_type = PF_Param_FLOAT_SLIDER;
  fx->params[1].nameBytes = "Radius";
  fx->params[1].def.u.fs_d.value = 12;
  fx->params[2].nameBytes = "Amount";
  s.b->effects.push_back(std::move(fx));
  s.S(s.a, "opacity").expression = "thisComp.layer(\"B\").effect(1)(\"Radius\") + 1";
  // Radius holds 12, so the correct label gives 12 + 1 = 13.
  EXPECT_EQ(s.Eval(s.a, "opacity", 0.0), Values{13});
  s.S(s.a, "rotationZ").expression = "thisComp.layer(\"B\").effect(1)(\"Radus\")";
  s.Eval(s.a, "rotationZ", 0.0);
  // The text also says where the lookup failed: in the statement starting at character 1.
  EXPECT_EQ(s.Error(s.a, "rotationZ"),
            "layer \"A\", rotationZ: no parameter named \"Radus\" on effect \"effect 3\"; it has \"Radius\", "
            "\"Amount\" (in the statement at character 1)");
}

TEST(ExpressionErrors, EveryDisabledExpressionIsToldOnce) {
  Scene s;
  std::vector<std::string> told;
  s.engine.OnDisabled([&](const std::string& e) { told.push_back(e); });
  s.S(s.a, "opacity").expression = "valu";
  // Up to 1 s this gives 5 with no error; at 2 s the ternary takes the call branch and fails, so
  // its report comes after that of A's opacity, which fails at 0 s.
  s.S(s.a, "rotationZ").expression = "time > 1 ? nothing() : 5";
  s.S(s.b, "opacity").expression = "50";
  for (double t : {0.0, 1.0, 2.0, 3.0})
    for (svhost::Layer* l : {s.a, s.b})
      for (const char* stream : {"opacity", "rotationZ"}) s.Eval(l, stream, t);
  // Sixteen evaluations give only two reports, so an expression that is already disabled is not
  // reported again.
  EXPECT_EQ(told, (std::vector<std::string>{"layer \"A\", opacity: valu is not defined",
                                            "layer \"A\", rotationZ: nothing is not defined"}));
  EXPECT_EQ(s.engine.Disabled(), 2);
}

// A scenario whose sample action evaluates one failing expression.
std::string FailingScenario(const std::string& dir) {
  const std::string path = dir + "/scenario.json";
  // Sampling Box at 0 and 0.5 s evaluates the unbound name valu, which disables the expression.
  std::ofstream(path) << R"({
    "items": [{"id": "plate", "solid": {"width": 64, "height": 32, "color": [255, 30, 30, 30]}}],
    "comps": [{"id": "main", "width": 64, "height": 32, "fps": 30, "duration": 1,
               "layers": [{"name": "Box", "source": "plate",
                           "transform": {"opacity": {"value": 80, "expression": "valu / 2"}}}]}],
    "actions": [{"do": "sample", "times": [0, 0.5], "layers": ["Box"]}]
  })";
  return path;
}

// A file that cannot be opened gives an empty string, so the find checks below fail instead of
// matching.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ExpressionErrors, ARunWarnsOfADisabledExpressionAndStrictFailsIt) {
  const std::string dir = svtest::ScratchDir();
  const std::string scenario = FailingScenario(dir);
  // The quotes around Box are escaped because the text sits inside a JSON string in project.json.
  const std::string message = "expression disabled: layer \\\"Box\\\", opacity: valu is not defined";
  const svtest::ProcessResult plain =
      svtest::RunProcess({svtest::SvhostExe(), "run", scenario, "--out", dir + "/plain"});
  // Without --strict a disabled expression is only a warning: the run exits 0 yet still records
  // the message.
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_NE(ReadFile(dir + "/plain/project.json").find(message), std::string::npos);
  const svtest::ProcessResult strict =
      svtest::RunProcess({svtest::SvhostExe(), "run", scenario, "--out", dir + "/strict", "--strict"});
  // The same run under --strict exits 1 and adds a summary counting the failed expressions.
  EXPECT_EQ(strict.exitCode, 1);
  const std::string project = ReadFile(dir + "/strict/project.json");
  EXPECT_NE(project.find(message), std::string::npos);
  EXPECT_NE(project.find("1 expression failed and was disabled (--strict"), std::string::npos) << project;
}

} // namespace

// The expressions designers write, each against a value worked out by hand:
// layer times and sizes, the source, separated dimensions, the camera,
// other compositions, markers, source rectangles, smoothing, times as text,
// colours from hex, temporal wiggle, relative layers, the language's
// functions, switch, instanceof and string padding. Also what the host
// does with values: 2D layers' two-element scale and position, opacity
// clamped, and loud errors for NaN times.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "expr/engine.h"
#include "project/model.h"
#include "two_layer_scene.h"

namespace {

using Values = std::vector<double>;

// The two-layer scene (composition 1000 x 500, 10 s at 30 fps; A and B are
// 200 x 100 solids, A on top) with B starting at 2 s, A's rotation keyed
// 0 at 0 s and 90 at 1 s, a second composition "side" (640 x 360, 4 s) with
// one layer "S", and a null "N" (100 x 100) below B.
struct Scene : svtest::EngineScene {
  // Builds on EngineScene, whose composition already holds A at index 1 and B at index 2. After
  // this constructor "main" has three layers with N at index 3, which is why
  // comp("main").numLayers expects 3 and thisComp.layer(N, -2).index expects 1.
  Scene() {
    // 60 frames at 30 fps put B's start at 2 s, so its startTime and inPoint read 2 and its
    // outPoint reads 2 + 10 = 12.
    b->offset = A_Time{60, 30};
    // Frame 0 and frame 30 are 0 s and 1 s. Straight interpolation between them gives 45 at 0.5 s
    // and 72 at 0.8 s, the numbers the smoothing and valueAtTime cases rely on.
    S(a, "rotationZ").keyframes = {{A_Time{0, 30}, {0}}, {A_Time{30, 30}, {90}}};
    auto side = std::make_unique<svhost::Comp>();
    side->id = "side";
    side->width = 640;
    side->height = 360;
    // Four seconds at 30 fps, which comp("side").duration must read back as 4.
    side->duration = svhost::SecondsToTime(4.0, 30);
    // S reuses the project's first item as its source and gets opacity 40, so
    // comp("side").layer("S").opacity + 1 gives 41. The composition is passed by reference here,
    // before its unique_ptr is moved into project.comps.
    project.AddLayer(*side, project.items[0].get(), "S", 0)->transform.at("opacity").value = {40};
    // After this move `side` is empty, so every use of it has to come before this line.
    project.comps.push_back(std::move(side));
    auto null_item = std::make_unique<svhost::Item>();
    null_item->id = "null";
    // The null's 100 x 100 size is what the cases on the null's width, height and source rectangle
    // expect.
    null_item->kind = svhost::Item::Kind::Null;
    null_item->width = 100;
    null_item->height = 100;
    // N goes in at 2, below B. The item pointer handed over here still points at the same object
    // after the unique_ptr moves into project.items on the next line.
    project.AddLayer(*comp, null_item.get(), "N", 2);
    project.items.push_back(std::move(null_item));
  }
};

// One expression on layer A: the stream it is set on, the time in seconds it is evaluated at, and
// the values the stream must give, their count included.
struct Case {
  const char* name;
  const char* stream; // of layer A
  double time;
  const char* text;
  Values expected;
};

// Runs each case in a fresh Scene, so an error or a cached value left by one case cannot reach the
// next.
void ExpectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.a, c.stream).expression = c.text;
    const Values got = s.Eval(s.a, c.stream, c.time);
    // A clean evaluation reports the text "(no error)". Checking it before the values shows why a
    // case fell back to the pre-expression value.
    EXPECT_EQ(s.Error(s.a, c.stream), "(no error)");
    // ASSERT returns from ExpectCases itself, so a length mismatch also ends the cases that follow
    // in the same list.
    ASSERT_EQ(got.size(), c.expected.size());
    // The 1e-9 tolerance lets averaged results such as (72 + 90 + 90) / 3 match despite rounding.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << "element " << i;
  }
}

// Worked from the scene: A is a still starting at 0, so its outPoint is the composition's 10 s. A
// fade out at 9.75 s is linear(9.75, 9, 10, 100, 0) = 25. B's inPoint 2 minus time 3 gives -1. The
// still's source itself lasts 0 s.
TEST(DesignerExpressions, LayerTimesSizesAndSource) {
  ExpectCases({
      {"inPoint of a layer starting at 0", "rotationX", 0, "inPoint", {0}},
      {"startTime of another layer", "rotationX", 0, "thisComp.layer(\"B\").startTime", {2}},
      {"inPoint of another layer", "rotationX", 0, "thisComp.layer(\"B\").inPoint", {2}},
      {"a still lasts as long as its composition", "rotationX", 0, "thisLayer.outPoint", {10}},
      {"outPoint of a later layer", "rotationX", 0, "thisComp.layer(\"B\").outPoint", {12}},
      {"a fade in from inPoint", "rotationX", 0.5, "linear(time, inPoint, inPoint + 1, 0, 100)", {50}},
      {"a fade out to outPoint", "rotationX", 9.75, "linear(time, outPoint - 1, outPoint, 100, 0)", {25}},
      {"time since the layer started", "rotationX", 3, "thisComp.layer(\"B\").inPoint - time", {-1}},
      {"width and height", "position", 0, "[width, height]", {200, 100, 0}},
      {"thisLayer.width", "rotationX", 0, "thisLayer.width / 2", {100}},
      {"source size", "position", 0, "[source.width, source.height]", {200, 100, 0}},
      {"a still's source lasts 0 s", "rotationX", 0, "source.duration", {0}},
      {"a null's size", "position", 0, "l = thisComp.layer(\"N\"); [l.width, l.height]", {100, 100, 0}},
  });
}

// A sits at [500, 250], so xPosition is 500 and yPosition + 10 is 260. The keep-scale loop runs
// over B's two scale values only, and the host keeps the third value, 100, giving [100, 100, 100].
// With no camera, activeCamera is null and the guard returns 7.
TEST(DesignerExpressions, TransformStreamsAndTheComposition) {
  ExpectCases({
      {"xPosition", "rotationX", 0, "transform.xPosition", {500}},
      {"yPosition plus a number", "rotationX", 0, "transform.yPosition + 10", {260}},
      {"zPosition", "rotationX", 0, "transform.zPosition", {0}},
      {"xPosition's value at a time",
       "rotationX",
       0,
       "thisComp.layer(\"B\").transform.xPosition.valueAtTime(1)",
       {500}},
      {"a 2D layer's scale has two values", "rotationX", 0, "scale.value.length", {2}},
      {"a 2D layer's position has two values", "rotationX", 0, "position.value.length", {2}},
      {"the classic keep-scale loop divides by two values",
       "scale",
       0,
       "s = []; ps = thisComp.layer(\"B\").scale.value; for (i = 0; i < ps.length; i++) s[i] = value[i] * 100 / "
       "ps[i]; s",
       {100, 100, 100}},
      {"no camera: activeCamera is null", "rotationX", 0, "thisComp.activeCamera == null ? 1 : 0", {1}},
      {"a guard on the camera", "rotationX", 0, "c = thisComp.activeCamera; c ? c.position[0] : 7", {7}},
      {"another composition by name", "position", 0, "c = comp(\"side\"); [c.width, c.height]", {640, 360, 0}},
      {"a layer of another composition", "rotationX", 0, "comp(\"side\").layer(\"S\").opacity + 1", {41}},
      {"this composition by name", "rotationX", 0, "comp(\"main\").numLayers", {3}},
      {"another composition's duration", "rotationX", 0, "comp(\"side\").duration", {4}},
      {"the layer below", "rotationX", 0, "thisComp.layer(thisLayer, 1).name == \"B\" ? 1 : 0", {1}},
      {"the layer above", "rotationX", 0, "thisComp.layer(thisComp.layer(\"N\"), -2).index", {1}},
      {"layer(other) is other", "rotationX", 0, "thisComp.layer(thisComp.layer(\"B\")).index", {2}},
      {"a solid's source rectangle",
       "position",
       0,
       "r = sourceRectAtTime(); [r.left + r.width, r.top + r.height]",
       {200, 100, 0}},
      {"a null's source rectangle", "rotationX", 0, "thisComp.layer(\"N\").sourceRectAtTime(time, false).width", {100}},
      {"no layer markers", "rotationX", 0, "marker.numKeys", {0}},
      {"no composition markers", "rotationX", 0, "thisComp.marker.numKeys", {0}},
      {"the usual marker guard",
       "rotationX",
       0,
       "n = 0; if (marker.numKeys > 0) { n = marker.nearestKey(time).index } n",
       {0}},
  });
}

// smooth(0.4, 3) at 1 s samples 0.8, 1.0 and 1.2 s, giving 72, 90 and the held 90.
// timeToTimecode(3725.5) at 30 fps is 1 h, 2 min, 5 s and 15 frames. timeToFrames(2.5) at 30 fps
// is 75.
TEST(DesignerExpressions, TimeAndProperties) {
  // A's rotation keys: 0 at 0 s, 90 at 1 s.
  ExpectCases({
      {"valueAtTime on its own keyframes", "rotationZ", 1, "valueAtTime(time - 0.5)", {45}},
      {"smooth on a straight run is the value", "rotationZ", 0.5, "smooth(0.2, 5)", {45}},
      {"smooth over the last key", "rotationZ", 1, "smooth(0.4, 3)", {(72 + 90 + 90) / 3.0}},
      {"smooth with one sample", "rotationZ", 0.25, "smooth(1, 1)", {22.5}},
      {"another stream's smooth", "rotationX", 1, "thisComp.layer(\"A\").rotation.smooth(0.4, 3, 0.5)", {45}},
      {"temporalWiggle of a held value", "rotationX", 3, "temporalWiggle(2, 0.5)", {0}},
      {"temporalWiggle moves along the keys",
       "rotationZ",
       0.5,
       "w = temporalWiggle(1, 0.1); w >= 36 && w <= 54 ? 1 : 0",
       {1}},
      {"timeToTimecode", "rotationX", 0, "timeToTimecode(1.5) == '0:00:01:15' ? 1 : 0", {1}},
      {"timeToTimecode of the evaluation's time", "rotationX", 3725.5, "timeToTimecode() == '1:02:05:15' ? 1 : 0", {1}},
      {"timeToTimecode at 25", "rotationX", 0, "timeToTimecode(2.2, 25) == '0:00:02:05' ? 1 : 0", {1}},
      {"timeToTimecode before 0", "rotationX", 0, "timeToTimecode(-1) == '-0:00:01:00' ? 1 : 0", {1}},
      {"timeToFeetAndFrames", "rotationX", 0, "timeToFeetAndFrames(1) == '1+08' ? 1 : 0", {1}},
      {"timeToNTSCTimecode", "rotationX", 0, "timeToNTSCTimecode(2) == '0:00:02:00' ? 1 : 0", {1}},
      {"timeToCurrentFormat", "rotationX", 0, "timeToCurrentFormat(0.5) == '0:00:00:15' ? 1 : 0", {1}},
      {"timeToFrames", "rotationX", 2, "timeToFrames(time + 0.5)", {75}},
      {"Date.now is the epoch plus the time", "rotationX", 2, "Date.now() - 946684800000", {2000}},
  });
}

// hexToRgb gives channels from 0 to 1 with alpha 1, so 0x80 scaled back by 255 is 128. A's index
// is 1, so the switch takes case 1. 'ab' padded to 5 with 'xy' is 'abxyx', which scores its length
// 5 plus 100.
TEST(DesignerExpressions, TheLanguage) {
  ExpectCases({
      {"hexToRgb", "scale", 0, "c = hexToRgb('#FF8000'); [c[0], c[1] * 255, c[3]]", {1, 128, 1}},
      {"hexToRgb without #", "rotationX", 0, "hexToRgb('0x0000FF')[2]", {1}},
      {"value instanceof Array", "rotationX", 0, "position.value instanceof Array ? 1 : 0", {1}},
      {"a number is no Array", "rotationX", 0, "value instanceof Array ? 1 : 0", {0}},
      {"a function declaration", "rotationX", 0, "function double(x) { return x * 2 }\ndouble(21)", {42}},
      {"a function used before its declaration", "rotationX", 0, "f(3)\nfunction f(n) { return n + 1 }", {4}},
      {"a function's statements are not the result",
       "rotationX",
       0,
       "function g(x) { var y = x * 10; y + 1; return y }\n5; g(2)",
       {20}},
      {"a function value", "rotationX", 0, "sq = function (v) { return v * v }; sq(7)", {49}},
      {"a recursive function",
       "rotationX",
       0,
       "function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }\nfact(5)",
       {120}},
      {"a function with vector arithmetic",
       "position",
       0,
       "function mid(p, q) { return (p + q) / 2 }\nmid([0, 0], [100, 50])",
       {50, 25, 0}},
      {"switch",
       "rotationX",
       0,
       "switch (index) { case 1: x = 10; break; case 2: x = 20; break; default: x = 0 }\nx",
       {10}},
      {"switch to default", "rotationX", 0, "switch ('z') { case 'a': 1; break; default: 33 }", {33}},
      {"padStart", "rotationX", 0, "String(7).padStart(3, '0') == '007' ? 1 : 0", {1}},
      {"padEnd", "rotationX", 0, "'ab'.padEnd(5, 'xy').length + ('ab'.padEnd(5, 'xy') == 'abxyx' ? 100 : 0)", {105}},
      {"includes on an array", "rotationX", 0, "[1, 2, 3].includes(2) ? 1 : 0", {1}},
      {"find", "rotationX", 0, "[4, 9, 16].find(function (v) { return v > 5 })", {9}},
      {"a counter text", "rotationX", 0, "s = Math.floor(time * 10).toString().padStart(4, '0'); s.length", {4}},
  });
}

// Opacity results are held within 0 to 100. A two-value result for a three-value stream takes its
// third value from the stream: 100 for scale, 0 for position.
TEST(DesignerExpressions, TheHostClampsAndPadsResults) {
  ExpectCases({
      {"opacity above 100", "opacity", 0, "150", {100}},
      {"opacity below 0", "opacity", 0, "-20", {0}},
      {"a 2D scale result keeps the third value", "scale", 0, "[50, 60]", {50, 60, 100}},
      {"a 2D position result keeps the third value", "position", 0, "[1, 2]", {1, 2, 0}},
  });
}

// Takes 4000 points along a slanted line through noise space. The expression gives 1 only when the
// lowest sample is below -0.8 and the highest above 0.8, with both inside -1 to 1.
TEST(DesignerExpressions, NoiseSpansMinusOneToOne) {
  ExpectCases({
      {"noise reaches beyond 0.8 both ways and stays within 1",
       "rotationX",
       0,
       "lo = 0; hi = 0; for (var i = 0; i < 4000; i++) { n = noise([i * 0.137, i * 0.071, i * 0.029]); lo = "
       "Math.min(lo, n); hi = Math.max(hi, n) } lo < -0.8 && hi > 0.8 && lo >= -1 && hi <= 1 ? 1 : 0",
       {1}},
  });
}

TEST(DesignerExpressions, WigglesOfOneFrequencyDoNotComeToRestTogether) {
  Scene s;
  // wiggle(2, 50) on A's and B's rotation, and with another seed: at t = k / 2
  // (k whole) none of them is at its value (an old fault: all were, together).
  s.S(s.a, "rotationZ").keyframes.clear();
  // Clearing A's keys leaves its held rotation value, 0, as the value each wiggle is compared
  // against.
  s.S(s.a, "rotationZ").expression = "wiggle(2, 50)";
  s.S(s.b, "rotationZ").expression = "wiggle(2, 50)";
  // Opacity gets a base of 50, the value its wiggle would equal at rest.
  s.S(s.a, "opacity").value = {50};
  // seedRandom(9) gives this stream a seed of its own, a third wiggle beside A's and B's
  // rotations.
  s.S(s.a, "opacity").expression = "seedRandom(9); wiggle(2, 50)";
  int at_rest = 0;
  // k from 1 to 8 gives t = 0.5, 1.0, … 4.0, whole multiples of the 0.5 s period of a frequency-2
  // wiggle.
  for (int k = 1; k <= 8; ++k) {
    const double t = k / 2.0;
    // Each comparison adds 1 when a stream is exactly at its value. Eight times by three streams
    // make 24 checks, all expected to add 0.
    at_rest += s.Eval(s.a, "rotationZ", t) == Values{0};
    at_rest += s.Eval(s.b, "rotationZ", t) == Values{0};
    at_rest += s.Eval(s.a, "opacity", t) == Values{50};
  }
  EXPECT_EQ(at_rest, 0);
  // Different layers draw different wiggles.
  EXPECT_NE(s.Eval(s.a, "rotationZ", 1.3), s.Eval(s.b, "rotationZ", 1.3));
}

// Every failing expression falls back to A's keyed rotation, 90 at 1 s, while its error names the
// cause. A layer offset of -1 from A at index 1 asks for index 0.
TEST(DesignerExpressions, ATimeThatIsNotANumberIsAnError) {
  struct Failure {
    const char* text;
    const char* error;
  } cases[] = {
      {"valueAtTime(NaN)", "a time must be a finite number, not NaN"},
      {"thisComp.layer(\"B\").rotation.valueAtTime(time / 0 - time / 0)", "a time must be a finite number"},
      {"marker.key(1).time", "no marker at index 1 (the layer has no markers)"},
      {"thisComp.marker.key(2)", "no marker at index 2 (the composition has no markers)"},
      {"hexToRgb('#12')", "hexToRgb takes \"#RRGGBB\", not \"#12\""},
      {"comp(\"nowhere\").width", "no composition named \"nowhere\" in the project"},
      {"thisComp.layer(thisLayer, -1)", "no layer at index 0 (layer \"A\" is at 1, the composition has 3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scene s;
    s.S(s.a, "rotationZ").expression = c.text;
    // 90 is the pre-expression value at 1 s, the second key.
    EXPECT_EQ(s.Eval(s.a, "rotationZ", 1.0), Values{90});
    EXPECT_NE(s.Error(s.a, "rotationZ").find(c.error), std::string::npos) << s.Error(s.a, "rotationZ");
  }
}

} // namespace

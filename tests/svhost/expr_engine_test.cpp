// Evaluation of transform-stream expressions over a project: vector
// arithmetic, the layer and property objects, the functions users call,
// timeless random numbers, failures that disable an expression with its
// error, loops and endless loops stopped, and compile-once caching.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "expr/engine.h"
#include "project/model.h"
#include "two_layer_scene.h"

namespace {

using svhost::ExpressionEngine;
using svhost::StreamRef;
using Values = std::vector<double>;

using Scene = svtest::EngineScene;

// Every case runs at 1 s with B's opacity keyed 0 at 0 s and 50 at 1 s and B's rotation at 45. A's
// position is [500, 250, 0], so value + [1, 1, 1] is [501, 251, 1]. anchorPoint[0] + index is 100
// + 1. add(sub(…), div(…)) is [4, 3, 2] + [3, 3, 3]. The loop sums 1 to 4 to 10 and doubles it.
TEST(ExpressionEngine, ComputesWhatTheTextSays) {
  struct Case {
    const char* name;
    const char* stream; // on layer A, evaluated at 1 s
    const char* text;
    Values expected;
  } cases[] = {
      {"arrays add element-wise, the shorter padded with 0", "position", "[1, 2] + [3, 4, 5]", {4, 6, 5}},
      {"arrays subtract element-wise", "position", "[10, 10, 10] - [1, 2]", {9, 8, 10}},
      {"an array times a number", "position", "[1, 2, 3] * 2", {2, 4, 6}},
      {"a number times an array", "position", "2 * [1, 2, 3]", {2, 4, 6}},
      {"an array divided by a number", "scale", "[50, 100, 150] / 50", {1, 2, 3}},
      {"unary minus of an array", "position", "-[1, -2, 3]", {-1, 2, -3}},
      {"an [x, y] result gets z = 0", "position", "[7, 8]", {7, 8, 0}},
      {"value is the pre-expression value", "position", "value + [1, 1, 1]", {501, 251, 1}},
      {"time in seconds", "opacity", "time * 10", {10}},
      {"the last statement's value", "opacity", "x = 3; y = x * x\n y + 1", {10}},
      {"another layer by name", "opacity", "thisComp.layer(\"B\").position[0] / 10", {50}},
      {"another layer by index (1-based)", "opacity", "thisComp.layer(2).transform.scale.value[1]", {100}},
      {"a property stands for its value", "position", "thisComp.layer(\"B\").position * 2", {1000, 500, 0}},
      {"valueAtTime reads keyframes", "opacity", "thisComp.layer(\"B\").opacity.valueAtTime(0.5)", {25}},
      {"the layer's own properties by bare name", "rotationZ", "anchorPoint[0] + index", {101}},
      {"rotation is the Z rotation", "opacity", "thisComp.layer(\"B\").rotation + 1", {46}},
      {"add sub mul div", "position", "add(sub([5, 5, 5], [1, 2, 3]), div(mul([2, 2, 2], 3), 2))", {7, 6, 5}},
      {"clamp", "position", "[clamp(150, 0, 100), clamp(-5, 0, 100), clamp(7, 10, 0)]", {100, 0, 7}},
      {"length of a vector and between points", "position", "[length([3, 4]), length([1, 1], [4, 5]), 0]", {5, 5, 0}},
      {"linear", "opacity", "linear(time, 0, 2, 0, 100)", {50}},
      {"linear outside its range holds", "opacity", "linear(5, 0, 2, 0, 100)", {100}},
      {"linear between arrays", "position", "linear(0.25, [0, 0, 0], [100, 200, 400])", {25, 50, 100}},
      {"ease is smooth at its ends and halfway at the middle",
       "position",
       "[ease(0.5, 0, 100), ease(0.25, 0, 100), ease(1, 0, 100)]",
       {50, 15.625, 100}},
      {"comp size", "position", "[thisComp.width, thisComp.height, thisComp.numLayers]", {1000, 500, 2}},
      {"if and loops", "opacity", "s = 0; for (var i = 1; i <= 4; i++) { s += i }; if (s > 5) s * 2; else 0", {20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.b, "opacity").keyframes = {{A_Time{0, 30}, {0}}, {A_Time{30, 30}, {50}}};
    s.S(s.b, "rotationZ").value = {45};
    s.S(s.a, c.stream).expression = c.text;
    // EXPECT_EQ without tolerance: every expected value must come out exactly.
    EXPECT_EQ(s.Eval(s.a, c.stream, 1.0), c.expected);
    // gtest builds the streamed message only when the check fails, that is when the error is set,
    // so the dereference has a value.
    EXPECT_FALSE(s.S(s.a, c.stream).expressionError) << *s.S(s.a, c.stream).expressionError;
  }
}

TEST(ExpressionEngine, ValueAtTimeIsInCompositionTimeAndStreamsInLayerTime) {
  Scene s;
  s.b->offset = A_Time{30, 30}; // B starts at 1 s: its keyframe at 0 s of layer time is at 1 s of the composition
  // B's keys are 0 at layer 0 s and 100 at layer 2 s, which are composition 1 s and 3 s.
  s.S(s.b, "opacity").keyframes = {{A_Time{0, 30}, {0}}, {A_Time{60, 30}, {100}}};
  s.S(s.a, "opacity").expression = "thisComp.layer(\"B\").opacity.valueAtTime(time - 1)";
  EXPECT_EQ(s.Eval(s.a, "opacity", 3.0), Values{50}); // B at composition 2 s = layer 1 s
  // At 1.5 s A asks for composition 0.5 s, which is layer -0.5 s, before B's first key, so the
  // value holds at 0.
  EXPECT_EQ(s.Eval(s.a, "opacity", 1.5), Values{0});
}

// A failing expression is disabled: it gives the stream's own value at this time and at every
// later one, and keeps its error text.
TEST(ExpressionEngine, AFailingExpressionGivesThePreExpressionValueAndKeepsItsError) {
  struct Case {
    const char* name;
    const char* stream;
    const char* text;
    const char* error; // a part of the error text
  } cases[] = {
      {"syntax", "opacity", "1 +", "syntax error: expected a value, found the end at character 4"},
      {"member without a name", "opacity", "a.+1", "expected a name after '.'"},
      {"refused by the engine's compiler", "opacity", "break", "SyntaxError"},
      {"unknown layer", "opacity", "thisComp.layer(\"Nobody\").opacity",
       "no layer named \"Nobody\" in the composition"},
      {"layer index out of range", "opacity", "thisComp.layer(3).opacity", "no layer at index 3"},
      {"no effect", "opacity", "effect(\"Blur\")(\"Radius\")", "no effect named \"Blur\" on layer \"A\""},
      {"unknown name", "opacity", "nothing + 1", "nothing"},
      {"array for a number", "opacity", "[1, 2]", "the expression gives an array where a number is needed"},
      {"number for an array", "position", "5", "the expression gives a number where 3 numbers are needed"},
      {"too many values", "position", "[1, 2, 3, 4]", "the expression gives 4 values where 3 numbers are needed"},
      {"not a number", "opacity", "0 / 0", "not a finite number"},
      {"a text", "opacity", "'abc'", "the expression gives abc where a number is needed"},
      {"no value", "opacity", "var a = 1", "the expression gives no value"},
      {"array times array", "position", "[1, 2] * [3, 4]", "cannot multiply an array by an array"},
      {"no way to compile code", "opacity", "(0).constructor.constructor('return 1')()", "TypeError"},
      {"endless loop is stopped", "opacity", "while (true) {}", "the expression ran too long and was stopped"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.a, c.stream).expression = c.text;
    // Taken before evaluation: the value that an expression's failure must leave in place.
    const Values before = s.S(s.a, c.stream).value;
    EXPECT_EQ(s.Eval(s.a, c.stream, 1.0), before);
    ASSERT_TRUE(s.S(s.a, c.stream).expressionError);
    EXPECT_NE(s.S(s.a, c.stream).expressionError->find(c.error), std::string::npos)
        << *s.S(s.a, c.stream).expressionError;
    // Disabled: later times give the pre-expression value too.
    EXPECT_EQ(s.Eval(s.a, c.stream, 2.0), before);
  }
}

// A NUL byte in the text travels into the error whole: the message goes on
// past it (a byte the message cannot show as itself is named by its value).
TEST(ExpressionEngine, ANulInTheTextDoesNotCutItsError) {
  using namespace std::string_literals;
  // std::string fields built with the s suffix keep the NUL bytes that a const char* would end at.
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"a NUL between tokens", "1 +\0 2"s, "syntax error: unexpected byte 0x00 at character 4"},
      {"a NUL in a quoted token", "1 'a\0b'"s,
       "syntax error: expected ';' or a line break, found ''a\0b'' at character 3"s},
      {"a NUL in the engine's own message", "'a\0b'"s, "the expression gives a\0b where a number is needed"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.a, "opacity").expression = c.text;
    s.Eval(s.a, "opacity", 1.0);
    ASSERT_TRUE(s.S(s.a, "opacity").expressionError);
    // The full error, prefixed with the layer and stream, is compared whole, so a message cut at
    // the NUL would fail.
    EXPECT_EQ(*s.S(s.a, "opacity").expressionError, "layer \"A\", opacity: " + c.error);
  }
}

// Each opacity reads the other's. Both fall back to their pre-expression opacity, 100, and both
// streams keep an error that mentions the loop.
TEST(ExpressionEngine, ExpressionsReadingEachOtherInALoopAreErrorsOnBothStreams) {
  Scene s;
  s.S(s.a, "opacity").expression = "thisComp.layer(\"B\").opacity + 1";
  s.S(s.b, "opacity").expression = "thisComp.layer(\"A\").opacity + 1";
  EXPECT_EQ(s.Eval(s.a, "opacity", 0.0), Values{100});
  EXPECT_EQ(s.Eval(s.b, "opacity", 0.0), Values{100});
  for (auto* layer : {s.a, s.b}) {
    ASSERT_TRUE(s.S(layer, "opacity").expressionError);
    EXPECT_NE(s.S(layer, "opacity").expressionError->find("loop"), std::string::npos);
  }
}

// Traced from A at 1 s: B at 0 s, A at 0 s, B at -1 s and so on, each stream reading the other one
// second earlier. The engine still reports this chain as a loop.
TEST(ExpressionEngine, ALoopThroughAnotherLayerBackToItselfIsAnError) {
  Scene s;
  s.S(s.a, "opacity").expression = "thisComp.layer(\"B\").opacity.valueAtTime(time - 1) + 1";
  s.S(s.b, "opacity").expression = "thisComp.layer(\"A\").opacity.valueAtTime(time) + 1";
  EXPECT_EQ(s.Eval(s.a, "opacity", 1.0), Values{100});
  ASSERT_TRUE(s.S(s.a, "opacity").expressionError);
  EXPECT_NE(s.S(s.a, "opacity").expressionError->find("loop"), std::string::npos);
}

TEST(ExpressionEngine, TimelessRandomIsTheSameAtEveryTimeAndWithinItsBounds) {
  Scene s;
  // seedRandom(7, true) makes the draw timeless. random(min, max) on arrays draws each element
  // between its own pair of bounds.
  const char* text = "seedRandom(7, true); random([-10, -20, -30], [10, 20, 30])";
  s.S(s.a, "position").expression = text;
  s.S(s.b, "position").expression = text;
  const Values first = s.Eval(s.a, "position", 0.0);
  const double bounds[] = {10, 20, 30};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(first[i], -bounds[i]);
    EXPECT_LE(first[i], bounds[i]);
  }
  for (double t : {0.5, 1.0, 3.3, 9.0}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(s.Eval(s.a, "position", t), first);
  }
  // B runs the same text on another layer, so its draw differs from A's.
  EXPECT_NE(s.Eval(s.b, "position", 0.0), first); // another layer draws other numbers
  // Within bounds over many layers' draws.
  for (int k = 0; k < 50; ++k) {
    // Fifty more layers, each inserted at 0, repeat the bounds check on fresh draws.
    svhost::Layer* l = s.project.AddLayer(*s.comp, s.project.items[0].get(), "R" + std::to_string(k), 0);
    l->transform.at("position").expression = text;
    const Values v = s.Eval(l, "position", 0.0);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_GE(v[i], -bounds[i]);
      EXPECT_LE(v[i], bounds[i]);
    }
  }
}

// Without the timeless flag, the draw depends on the time and the stream but not on the engine
// instance.
TEST(ExpressionEngine, RandomWithoutTimelessChangesWithTimeAndRepeatsItself) {
  Scene s;
  s.S(s.a, "opacity").expression = "seedRandom(1); random(100)";
  s.S(s.a, "scale").expression = "seedRandom(1); r = random(100); [r, r, r]";
  // at1 is checked against [0, 100) at the end.
  const double at1 = s.Eval(s.a, "opacity", 1.0)[0];
  EXPECT_NE(s.Eval(s.a, "opacity", 2.0)[0], at1);
  EXPECT_NE(s.Eval(s.a, "scale", 1.0)[0], at1); // another stream draws other numbers
  ExpressionEngine again;                       // a new evaluation gives the same numbers
  EXPECT_EQ(again.Value(StreamRef::Transform(*s.a, "opacity"), 1.0)[0], at1);
  EXPECT_GE(at1, 0.0);
  EXPECT_LT(at1, 100.0);
}

// Three rounds at 0, 1 and 2 s evaluate A, which reads B. Only the first round computes; the later
// rounds reuse cached values.
TEST(ExpressionEngine, CompilesEachTextOnceAndEvaluatesEachStreamOncePerTime) {
  Scene s;
  s.S(s.a, "opacity").expression = "thisComp.layer(\"B\").opacity * 0.5";
  s.S(s.b, "opacity").expression = "time * 10";
  for (int round = 0; round < 3; ++round)
    for (double t : {0.0, 1.0, 2.0}) s.Eval(s.a, "opacity", t);
  // One compilation for each distinct text: A's and B's.
  EXPECT_EQ(s.engine.Compilations(), 2);
  EXPECT_EQ(s.engine.Evaluations(), 6); // two streams at three times
  // At 2 s, B gives 2 × 10 = 20 and A gives half of that, 10.
  EXPECT_EQ(s.Eval(s.a, "opacity", 2.0), Values{10});
  // ForgetValues drops cached values but keeps compiled code. The next evaluation at 2 s
  // recomputes A and B (6 + 2 = 8) without a new compilation.
  s.engine.ForgetValues();
  s.S(s.b, "opacity").value = {0}; // B's expression still decides
  s.Eval(s.a, "opacity", 2.0);
  EXPECT_EQ(s.engine.Evaluations(), 8);
  EXPECT_EQ(s.engine.Compilations(), 2);
}

TEST(ExpressionEngine, HostBytesTravelThroughTheEngineUnchanged) {
  const std::string bytes = "\xd6\xd8\xb8\xb4 [sec]\x01\x7f\x80\xff";
  // Host bytes converted to engine text and back must return byte for byte.
  EXPECT_EQ(svhost::EngineTextToBytes(svhost::BytesToEngineText(bytes)), bytes);
  EXPECT_EQ(svhost::BytesToEngineText("\xd6"), "\xc3\x96");
  EXPECT_EQ(svhost::EngineTextToBytes("\xe4\xb8\xad"), "?"); // a character above 255 matches no host byte
  // A double-byte character whose second byte reads as a backslash stays one
  // character (U+0181 U+015C): the engine never takes it for an escape.
  EXPECT_EQ(svhost::BytesToEngineText("\x81\x5c"), "\xc6\x81\xc5\x9c");
  // The reverse direction turns that pair back into the same two bytes.
  EXPECT_EQ(svhost::EngineTextToBytes("\xc6\x81\xc5\x9c"), "\x81\x5c");
  EXPECT_EQ(svhost::BytesToEngineText("\x81\x22"), "\xc2\x81\""); // 0x22 is no second byte
  Scene s;
  s.a->name = "\xb2\xe3 1"; // GBK bytes in a layer name
  // The name bytes inside the expression text must still find A after conversion. A's index 1
  // times 10 gives 10.
  s.S(s.b, "opacity").expression = "thisComp.layer(\"\xb2\xe3 1\").index * 10";
  EXPECT_EQ(s.Eval(s.b, "opacity", 0.0), Values{10});
}

} // namespace

// Values that depend only on the stream, the time and the project: the same
// frames evaluated in two orders give the same values, a stream reading
// itself at any time gets its pre-expression value whatever was evaluated
// before, posterizeTime holds everything after it (random numbers and
// wiggles included), and a chain of expressions as deep as the composition
// has layers evaluates from whichever end is asked first.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "expr/engine.h"
#include "project/model.h"
#include "two_layer_scene.h"

namespace {

using svhost::ExpressionEngine;
using svhost::Layer;
using svhost::StreamRef;
using Values = std::vector<double>;

// Rotation keyframes 0 at 0 s and 90 at 1 s (90 degrees a second, then held).
void KeyRotation(svhost::Stream& s) { s.keyframes = {{A_Time{0, 30}, {0}}, {A_Time{30, 30}, {90}}}; }

TEST(ExpressionOrder, AStreamReadingItselfAtAnotherTimeGetsItsPreExpressionValueInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<double> order; // times evaluated, in this order; the last is 1 s
    double expected;           // at 1 s
  } cases[] = {
      {"1 s alone", {1.0}, 45},
      {"0.5 s first", {0.5, 1.0}, 45},
      {"every frame before", {0.0, 0.25, 0.5, 0.75, 1.0}, 45},
      {"after later times", {2.0, 1.5, 1.0}, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svtest::EngineScene s;
    KeyRotation(s.S(s.a, "rotationZ"));
    s.S(s.a, "rotationZ").expression = "valueAtTime(time - 0.5)";
    Values last;
    for (double t : c.order) last = s.Eval(s.a, "rotationZ", t);
    EXPECT_EQ(last, Values{c.expected});
    EXPECT_EQ(s.Error(s.a, "rotationZ"), "(no error)");
  }
}

TEST(ExpressionOrder, IndexStaggeredEchoesReadTheirOwnKeyframes) {
  // B is layer 2: its echo looks back (2 - 1) * 0.25 s on its own keyframes.
  svtest::EngineScene s;
  for (Layer* l : {s.a, s.b}) {
    KeyRotation(s.S(l, "rotationZ"));
    s.S(l, "rotationZ").expression = "thisProperty.valueAtTime(time - (index - 1) * 0.25)";
  }
  for (double t : {0.25, 0.5, 0.75, 1.0}) s.Eval(s.b, "rotationZ", t);
  EXPECT_EQ(s.Eval(s.b, "rotationZ", 0.75), Values{45}); // its keys at 0.5 s
  EXPECT_EQ(s.Eval(s.b, "rotationZ", 1.0), Values{67.5});
  EXPECT_EQ(s.Eval(s.a, "rotationZ", 0.5), Values{45}); // layer 1 does not look back
}

// A scene of expressions of many kinds, and its values at every frame.
struct Busy : svtest::EngineScene {
  Busy() {
    KeyRotation(S(a, "rotationZ"));
    S(a, "rotationZ").expression = "valueAtTime(time - 0.5) + wiggle(3, 10) - value";
    S(a, "position").expression = "posterizeTime(6); seedRandom(2); [random(0, 100), wiggle(2, 50)[1]]";
    S(a, "opacity").expression = "thisComp.layer(\"B\").rotation.valueAtTime(time - 0.1) / 2";
    KeyRotation(S(b, "rotationZ"));
    S(b, "rotationZ").expression = "loopOut('pingpong') + thisComp.layer(\"A\").rotation.speed / 100";
    S(b, "scale").expression = "s = smooth(0.4, 5); [s[0] + time, s[1]]";
    S(b, "position").expression = "thisComp.layer(1).position.valueAtTime(time - 1/30) + [0, 10]";
  }
  std::map<std::string, Values> Frame(double t) {
    std::map<std::string, Values> out;
    for (Layer* l : {a, b})
      for (const char* stream : {"rotationZ", "position", "opacity", "scale"})
        out[l->name + "." + stream] = Eval(l, stream, t);
    return out;
  }
};

TEST(ExpressionOrder, TheSameFramesInTwoOrdersGiveTheSameValues) {
  constexpr int kFrames = 60;
  Busy forward, backward;
  std::vector<std::map<std::string, Values>> ahead(kFrames), behind(kFrames);
  for (int f = 0; f < kFrames; ++f) ahead[size_t(f)] = forward.Frame(f / 30.0);
  for (int f = kFrames - 1; f >= 0; --f) behind[size_t(f)] = backward.Frame(f / 30.0);
  for (int f = 0; f < kFrames; ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(ahead[size_t(f)], behind[size_t(f)]);
  }
  for (Busy* s : {&forward, &backward})
    for (Layer* l : {s->a, s->b})
      for (const char* stream : {"rotationZ", "position", "opacity", "scale"})
        EXPECT_EQ(s->Error(l, stream), "(no error)");
  // Values forgotten and evaluated again, in a third order, are the same again.
  forward.engine.ForgetValues();
  for (int f : {31, 7, 59, 0, 30}) EXPECT_EQ(forward.Frame(f / 30.0), ahead[size_t(f)]) << f;
}

TEST(ExpressionOrder, PosterizeTimeHoldsRandomNumbersWithinAStep) {
  svtest::EngineScene s;
  s.S(s.a, "opacity").expression = "posterizeTime(8); random(0, 100)";
  const double first = s.Eval(s.a, "opacity", 0.125)[0];
  for (double t : {0.13, 0.2, 0.249}) EXPECT_EQ(s.Eval(s.a, "opacity", t)[0], first) << t;
  EXPECT_NE(s.Eval(s.a, "opacity", 0.25)[0], first); // the next step draws anew
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 100.0);
}

TEST(ExpressionOrder, PosterizeTimeHoldsAWiggleAppliedOnce) {
  // The wiggle at the step's start time, given explicitly, on the same stream of another scene.
  svtest::EngineScene held, explicit_time;
  held.S(held.a, "rotationZ").value = {30};
  explicit_time.S(explicit_time.a, "rotationZ").value = {30};
  held.S(held.a, "rotationZ").expression = "posterizeTime(12); wiggle(5, 20)";
  const double step = 1.0 / 12;
  for (int k : {3, 7, 12}) {
    SCOPED_TRACE(k);
    explicit_time.S(explicit_time.a, "rotationZ").expression = "wiggle(5, 20, 1, 0.5, " + std::to_string(k) + " / 12)";
    explicit_time.engine.ForgetValues();
    const Values once = explicit_time.Eval(explicit_time.a, "rotationZ", 0.0);
    // The step's start first (it is remembered), then times within the step.
    EXPECT_EQ(held.Eval(held.a, "rotationZ", k * step), once);
    EXPECT_EQ(held.Eval(held.a, "rotationZ", k * step + step / 3), once);
    EXPECT_EQ(held.Eval(held.a, "rotationZ", k * step + step * 0.9), once);
    EXPECT_LE(std::abs(once[0] - 30), 20.0);
  }
}

// A composition of `count` layers (layer 1 on top, its position keyed from
// x = 0 at 0 s to x = 1000 at 10 s), each below it trailing the one above.
struct Trail : svtest::TwoLayerScene {
  explicit Trail(int count) {
    engine.SetProject(&project);
    comp->layers.clear();
    for (int i = count; i >= 1; --i) {
      Layer* l = project.AddLayer(*comp, project.items[0].get(), "L" + std::to_string(i), 0);
      if (i > 1)
        l->transform.at("position").expression = "thisComp.layer(index-1).transform.position.valueAtTime(time - 0.02)";
    }
    comp->layers[0]->transform.at("position").keyframes = {{A_Time{0, 30}, {0, 250, 0}},
                                                           {A_Time{300, 30}, {1000, 250, 0}}};
  }
  Values At(int index, double t) {
    return engine.Value(StreamRef::Transform(*comp->layers[size_t(index - 1)], "position"), t);
  }
  ExpressionEngine engine;
};

TEST(ExpressionOrder, AChainAsDeepAsTheCompositionEvaluatesFromEitherEnd) {
  // Layer 80 at 5 s is layer 1 at 5 - 79 * 0.02 = 3.42 s: x = 342.
  Trail deep_first(80), top_first(80);
  const Values v80 = deep_first.At(80, 5.0);
  ASSERT_EQ(v80.size(), 3u);
  EXPECT_NEAR(v80[0], 342, 1e-9);
  EXPECT_EQ(v80[1], 250);
  for (int i = 1; i <= 80; ++i) top_first.At(i, 5.0);
  EXPECT_EQ(top_first.At(80, 5.0), v80);
  EXPECT_NEAR(deep_first.At(40, 5.0)[0], 1000 * (5 - 39 * 0.02) / 10, 1e-9);
  for (Trail* t : {&deep_first, &top_first})
    for (const auto& l : t->comp->layers) EXPECT_FALSE(l->transform.at("position").expressionError) << l->name;
  // Far deeper than the engine's stack: still evaluated.
  Trail very(600);
  EXPECT_NEAR(very.At(600, 15.0)[0], 1000 * (15 - 599 * 0.02) / 10, 1e-9);
}

TEST(ExpressionOrder, ALoopThroughMoreLayersThanTheStackHoldsIsStillALoop) {
  Trail ring(100);
  ring.comp->layers[0]->transform.at("position").expression =
      "thisComp.layer(100).transform.position.valueAtTime(time - 0.02)";
  ring.At(50, 5.0);
  const auto& error = ring.comp->layers[49]->transform.at("position").expressionError;
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("loop"), std::string::npos) << *error;
}

} // namespace

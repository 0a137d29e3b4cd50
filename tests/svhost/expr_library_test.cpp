// The expression language's standard library against values worked out by
// hand: vector maths, interpolation, time conversion, keyframe access and
// loops, velocity, layer space, parenting, wiggle and noise, and the clear
// refusal of what svhost does not have.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr/engine.h"
#include "project/model.h"
#include "two_layer_scene.h"

namespace {

using svhost::ExpressionEngine;
using svhost::StreamRef;
using Values = std::vector<double>;

// The two-layer scene (A: position [500, 250, 0], anchor point [100, 50, 0],
// index 1) with keyframes on A's opacity: 0 at 0 s, 50 at 1 s, 20 at 2 s.
struct Scene : svtest::EngineScene {
  // Evaluates standard-library calls in expressions on layer A and compares each result element to
  // a hand-worked value within 1e-9. Each case builds a fresh scene whose constructor keys A's
  // opacity on frames 0, 30 and 60 of a 30 fps time base. It optionally adjusts the scene through
  // a setup function, sets the expression on the named stream and requires the error text to read
  // "(no error)". Separate tests check wiggle for repeatability and bounds against a second
  // engine, and check that unsupported features fail with a message while the stream keeps its
  // keyed value.
  Scene() { S(a, "opacity").keyframes = {{A_Time{0, 30}, {0}}, {A_Time{30, 30}, {50}}, {A_Time{60, 30}, {20}}}; }
};

struct Case {
  const char* name;
  const char* stream; // of layer A
  double time;
  const char* text;
  Values expected;
};

// A null setup leaves the keyed scene as it is; otherwise setup runs after the scene is built and
// before the expression is set.
void ExpectCases(const std::vector<Case>& cases, void (*setup)(Scene&) = nullptr) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    if (setup) setup(s);
    s.S(s.a, c.stream).expression = c.text;
    const Values got = s.Eval(s.a, c.stream, c.time);
    EXPECT_EQ(s.Error(s.a, c.stream), "(no error)");
    // ASSERT ends the case when the sizes differ, so the element loop never reads past either
    // vector.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << "element " << i;
  }
}

// lookAt gives angles in degrees: a target along +z gives zeros, one along +x a 90° turn about y,
// and one up the screen (negative y) 90° about x.
TEST(ExpressionLibrary, VectorsAnglesAndInterpolation) {
  // ease(0.25, 0, 1, 0, 64) gives 10 because 64 × (3t² − 2t³) at t = 0.25 is 64 × 0.15625;
  // linear(3, 2, 6, 10, 30) is a quarter of the way from 10 to 30, so 15; easeIn and easeOut at
  // the midpoint give 37.5 and 62.5, mirror images about 50.
  ExpectCases({
      {"degreesToRadians", "opacity", 0, "degreesToRadians(90) * 2", {3.141592653589793}},
      {"radiansToDegrees", "opacity", 0, "radiansToDegrees(Math.PI / 4)", {45}},
      {"normalize", "position", 0, "normalize([3, 0, 4])", {0.6, 0, 0.8}},
      {"dot", "opacity", 0, "dot([1, 2, 3], [4, 5, 6])", {32}},
      {"cross of x and y is z", "position", 0, "cross([1, 0, 0], [0, 1, 0])", {0, 0, 1}},
      {"cross of two vectors", "position", 0, "cross([1, 2, 3], [4, 5, 6])", {-3, 6, -3}},
      {"lookAt straight ahead", "position", 0, "lookAt([0, 0, 0], [0, 0, 100])", {0, 0, 0}},
      {"lookAt to the right", "position", 0, "lookAt([10, 10, 10], [110, 10, 10])", {0, 90, 0}},
      {"lookAt up the screen", "position", 0, "lookAt([0, 0, 0], [0, -100, 0])", {90, 0, 0}},
      {"lookAt behind", "position", 0, "lookAt([0, 0, 0], [0, 0, -5])", {0, 180, 0}},
      {"linear with five arguments", "opacity", 0, "linear(3, 2, 6, 10, 30)", {15}},
      {"linear with three arguments", "opacity", 0, "linear(0.25, 10, 30)", {15}},
      {"ease with five arguments", "opacity", 0, "ease(4, 2, 6, 10, 30)", {20}},
      {"ease a quarter in", "opacity", 0, "ease(0.25, 0, 1, 0, 64)", {10}},
      {"easeIn halfway", "opacity", 0, "easeIn(0.5, 0, 1, 0, 100)", {37.5}},
      {"easeOut halfway", "opacity", 0, "easeOut(0.5, 0, 1, 0, 100)", {62.5}},
      {"easeIn between arrays", "position", 0, "easeIn(3, 2, 4, [0, 0, 0], [8, 16, 0])", {3, 6, 0}},
      {"easeOut holds past its end", "opacity", 0, "easeOut(9, 0, 1, 0, 100)", {100}},
  });
}

TEST(ExpressionLibrary, TimeAndTheComposition) {
  // framesToTime(45) = 1.5 shows the 30 fps default; posterizeTime(4) at 1.3 s holds time at 1.25,
  // and posterizeTime(2) holds it at 1 s, where the key is 50; valueAtTime(0.5) lies midway
  // between keys 0 and 50.
  ExpectCases({
      {"timeToFrames of the evaluation's time", "opacity", 1.5, "timeToFrames()", {45}},
      {"timeToFrames at a rate", "opacity", 0, "timeToFrames(1.1, 30)", {33}},
      {"timeToFrames rounds down", "opacity", 0, "timeToFrames(0.99, 10)", {9}},
      {"framesToTime", "opacity", 0, "framesToTime(45)", {1.5}},
      {"framesToTime at a rate", "opacity", 0, "framesToTime(12, 24)", {0.5}},
      {"frameDuration", "opacity", 0, "thisComp.frameDuration * 30", {1}},
      {"numLayers", "opacity", 0, "thisComp.numLayers", {2}},
      {"posterizeTime holds the time", "opacity", 1.3, "posterizeTime(4); time", {1.25}},
      {"posterizeTime holds the value", "opacity", 1.3, "posterizeTime(2); value", {50}},
      {"the pre-expression value at a time", "opacity", 0, "valueAtTime(0.5)", {25}},
  });
}

// At 2.5 s the 0–2 s cycle maps to 0.5 s (25); pingpong runs backwards to 1.5 s (35); offset adds
// the cycle's change of 20, giving 45, and 65 at 4.5 s; continue extends the last slope of −30 per
// second from 20, giving 5. loopIn at −0.5 s mirrors these: cycle 35, pingpong 25, offset 35 − 20
// = 15, continue 50 × −0.5 + 100 = 75. With one key pair, −0.25 s maps into 0–1 s at 0.75 s,
// giving 37.5. The velocity is 50 on the first segment and −30 on the second.
TEST(ExpressionLibrary, KeyframesAndLoops) {
  // Opacity keys: 0 at 0 s, 50 at 1 s, 20 at 2 s.
  ExpectCases({
      {"numKeys", "opacity", 0, "numKeys", {3}},
      {"a key's time", "opacity", 0, "key(2).time", {1}},
      {"a key's value", "opacity", 0, "key(2).value", {50}},
      {"a key's element", "opacity", 0, "key(3)[0]", {20}},
      {"another stream's key", "opacity", 0, "thisComp.layer(\"A\").opacity.key(1).value + 7", {7}},
      {"nearestKey", "opacity", 0, "nearestKey(1.6).index", {3}},
      {"nearestKey's time", "opacity", 0, "nearestKey(0.4).time", {0}},
      {"loopOut before the last key is the value", "opacity", 1.5, "loopOut()", {35}},
      {"loopOut cycle", "opacity", 2.5, "loopOut()", {25}},
      {"loopOut cycle a second time round", "opacity", 4.5, "loopOut('cycle')", {25}},
      {"loopOut pingpong", "opacity", 2.5, "loopOut('pingpong')", {35}},
      {"loopOut pingpong back again", "opacity", 4.5, "loopOut('pingpong')", {25}},
      {"loopOut offset", "opacity", 2.5, "loopOut('offset')", {45}},
      {"loopOut offset twice", "opacity", 4.5, "loopOut('offset')", {65}},
      {"loopOut continue", "opacity", 2.5, "loopOut('continue')", {5}},
      {"loopOut over the last key pair", "opacity", 2.5, "loopOut('cycle', 1)", {35}},
      {"loopIn cycle", "opacity", -0.5, "loopIn()", {35}},
      {"loopIn pingpong", "opacity", -0.5, "loopIn('pingpong')", {25}},
      {"loopIn offset", "opacity", -0.5, "loopIn('offset')", {15}},
      {"loopIn continue (opacity is clamped: kept above 0)", "opacity", -0.5, "loopIn('continue') + 100", {75}},
      {"loopIn over the first key pair", "opacity", -0.25, "loopIn('cycle', 1)", {37.5}},
      {"loopOutDuration", "opacity", 2.5, "loopOutDuration('cycle', 1)", {35}},
      {"loopInDuration", "opacity", -0.25, "loopInDuration('cycle', 1)", {37.5}},
      {"velocity", "opacity", 0.5, "velocity", {50}},
      {"velocity falling (opacity is clamped: kept above 0)", "opacity", 1.5, "velocity + 100", {70}},
      {"speed", "opacity", 1.5, "speed", {30}},
      {"velocityAtTime", "opacity", 0, "velocityAtTime(0.25)", {50}},
  });
}

// A's origin sits at position minus anchor point, 400,200, so toWorld adds it and fromWorld
// subtracts it; a 2D point such as [10, 0] comes back with three elements.
TEST(ExpressionLibrary, LayerSpaceAndParents) {
  ExpectCases({
      {"toWorld of the anchor point is the position", "position", 0, "toWorld(anchorPoint)", {500, 250, 0}},
      {"toWorld of the layer's corner", "position", 0, "toWorld([0, 0, 0])", {400, 200, 0}},
      {"toComp is toWorld without a camera", "position", 0, "toComp([10, 0])", {410, 200, 0}},
      {"fromWorld goes back", "position", 0, "fromWorld([500, 250, 0])", {100, 50, 0}},
      {"fromComp", "position", 0, "fromComp([400, 210, 0])", {0, 10, 0}},
      {"another layer's toWorld at a time",
       "position",
       0,
       "thisComp.layer(\"B\").toWorld([0, 0, 0], 1)",
       {400, 200, 0}},
      {"no parent", "opacity", 0, "hasParent ? 1 : 0", {0}},
  });
  // A hangs from B, which sits 100 px right of A's own origin and is turned 90°.
  ExpectCases(
      {
          {"hasParent", "opacity", 0, "hasParent ? 1 : 0", {1}},
          {"the parent's name", "opacity", 0, "parent.name == 'B' ? 1 : 0", {1}},
          {"the parent's index", "opacity", 0, "thisLayer.parent.index", {2}},
          {"toWorld through the parent", "position", 0, "toWorld(anchorPoint)", {-150, 600, 0}},
      },
      [](Scene& s) {
        // A's point 500,250 in B's space is turned 90°, [x, y] becoming [−y, x] = [−250, 500],
        // then shifted by B's position 100,100 to give −150,600.
        s.a->parent = s.b;
        s.S(s.b, "position").value = {100, 100, 0};
        // B's zero anchor point makes its position its origin, so only the turn and the shift
        // apply.
        s.S(s.b, "anchorPoint").value = {0, 0, 0};
        s.S(s.b, "rotationZ").value = {90};
      });
}

TEST(ExpressionLibrary, WiggleIsSmoothBoundedAndTheSameOnEveryRun) {
  Scene s;
  s.S(s.a, "position").expression = "wiggle(2, 40, 3, 0.5)";
  s.S(s.a, "rotationZ").expression = "wiggle(1, 10)";
  const Values pre = {500, 250, 0};
  // Not at rest at whole multiples of 1/freq: each seed shifts its noise.
  EXPECT_NE(s.Eval(s.a, "position", 2.0), pre);
  EXPECT_NE(s.Eval(s.a, "rotationZ", 3.0), Values{0});
  ExpressionEngine again;
  bool moved = false;
  for (int i = 0; i < 100; ++i) {
    const double t = i * 0.0731;
    const Values v = s.Eval(s.a, "position", t);
    // A separate engine must give exactly equal values for the same stream and time; EXPECT_EQ
    // compares without a tolerance.
    EXPECT_EQ(again.Value(StreamRef::Transform(*s.a, "position"), t), v);
    for (size_t d = 0; d < 3; ++d) {
      // Three octaves with amplitudes 40, 20 and 10 bound each element to 40 × 1.75 = 70 from the
      // pre-expression value.
      EXPECT_LE(std::fabs(v[d] - pre[d]), 40 * (1 + 0.5 + 0.25));
      moved = moved || v[d] != pre[d];
    }
    EXPECT_EQ(v[2], 0); // a 2D layer's position wiggles in x and y
  }
  // At least one sample must differ from the rest value, so a wiggle that always returns its input
  // fails.
  EXPECT_TRUE(moved);
  EXPECT_EQ(s.Error(s.a, "position"), "(no error)");
}

TEST(ExpressionLibrary, NoiseAndGaussRandom) {
  // noise is 0 at each whole-number point, so both terms vanish; the loop tracks the largest
  // magnitude over 2000 points and needs it in (0, 1]. After seedRandom(4, true), 4000 gaussRandom
  // draws must average within 0.02 of 0.5, and with a limit of 10, 90 % ± 2 % must fall between 0
  // and 10.
  ExpectCases({
      {"noise is 0 on whole numbers", "opacity", 0, "noise(3) + noise([1, -2, 5])", {0}},
      {"noise stays within -1 and 1",
       "opacity",
       0,
       "m = 0; for (var i = 0; i < 2000; i++) m = Math.max(m, Math.abs(noise([i * 0.37, i * 0.11, i * 0.05]))); "
       "m <= 1 && m > 0 ? 1 : 0",
       {1}},
      {"gaussRandom centres on a half",
       "opacity",
       0,
       "seedRandom(4, true); s = 0; for (var i = 0; i < 4000; i++) s += gaussRandom(); Math.abs(s / 4000 - 0.5) < 0.02 "
       "? 1 : 0",
       {1}},
      {"gaussRandom puts about 90 % within its range",
       "opacity",
       0,
       "seedRandom(4, true); n = 0; for (var i = 0; i < 4000; i++) { g = gaussRandom(10); if (g >= 0 && g <= 10) n++ } "
       "Math.abs(n / 4000 - 0.9) < 0.02 ? 1 : 0",
       {1}},
  });
}

TEST(ExpressionLibrary, WhatIsMissingFailsAsNotSupported) {
  struct Refusal {
    const char* text;
    const char* error;
  } cases[] = {
      {"sampleImage([0, 0])", "not supported: sampleImage"},
      {"thisLayer.mask(1)", "not supported: mask"},
      {"opacity.propertyGroup(1)", "not supported: propertyGroup"},
      {"thisComp.activeCamera", ""}, // a member: an object where a number is needed, never a number
      {"loopOut('bounce')", "not supported: loop type \"bounce\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Scene s;
    s.S(s.a, "opacity").expression = c.text;
    // At 2.5 s the keys have stopped at 20, so each refused expression leaves the keyed value 20.
    EXPECT_EQ(s.Eval(s.a, "opacity", 2.5), Values{20});
    // An empty expected text is found in any error, so the activeCamera case rests on the next
    // check, which needs some error to be set.
    EXPECT_NE(s.Error(s.a, "opacity").find(c.error), std::string::npos) << s.Error(s.a, "opacity");
    EXPECT_NE(s.Error(s.a, "opacity"), "(no error)");
  }
}

} // namespace

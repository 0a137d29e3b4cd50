// The sealed evaluation: hostile texts are stopped with a clear error within
// their CPU time and memory budgets (whatever built-in they call), nothing
// one evaluation defines is seen by another, the helpers and the loop guard
// cannot be reached or replaced, and error texts name the stream and the
// place in the text, cut to a short excerpt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/engine.h"
#include "project/model.h"
#include "two_layer_scene.h"

namespace {

using svhost::ExpressionEngine;
using svhost::StreamRef;
using Values = std::vector<double>;

using Scene = svtest::EngineScene;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Where an engine of the current edition (SpiderMonkey) gives another error
// text for a case, or none because the text costs it nothing: by case name.
const char* ModernEngineError(const std::string& name) {
  static const struct {
    const char* name;
    const char* error; // nullptr: no error
  } differences[] = {
      // Its repeated text is a rope of a few nodes: a billion characters cost no memory.
      {"a string of a billion characters", nullptr},
      {"a function calling itself without end", "InternalError: too much recursion"},
      // Its texts joined are ropes, which fill the heap slowly: the time may run out first.
      {"memory gathered in a loop", "and was stopped"},
      // Array elements are outside its heap: the memory the process allocates is counted.
      {"array elements gathered in a loop", "used more than 64 MB of memory"},
  };
  for (const auto& d : differences)
    if (name == d.name) return d.error;
  return "";
}

// The sanitizers make every allocation several times slower: a loop that
// gathers memory may spend its second of CPU before it holds 64 MB.
#ifdef __SANITIZE_ADDRESS__
constexpr const char* kGatheredMemoryError = "and was stopped";
#else
constexpr const char* kGatheredMemoryError = "used more than 64 MB of memory";
#endif

TEST(ExpressionSandbox, HostileTextsStopWithAClearErrorAndThePreExpressionValue) {
  const std::string catastrophic = "'" + std::string(40, 'a') + "!'";
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"a join over a hundred million holes", "Array(1e8).join('ab').length",
       "arrays of more than 10000000 elements are not supported"},
      {"a string of a billion characters", "'x'.repeat(1e9).length", "used more than 64 MB of memory"},
      {"memory gathered in a loop", "var a = []; for (var i = 0; i < 1e6; i++) a.push('y'.repeat(100000) + i); 1",
       kGatheredMemoryError},
      {"array elements gathered in a loop", "var a = []; for (var i = 0; i < 3e7; i++) a.push(i); 1",
       "and was stopped"},
      {"a catastrophic regular expression", "RegExp('(a+)+$').test(" + catastrophic + ") ? 1 : 0",
       "RegExp is not defined"},
      {"a regular expression made from a text", catastrophic + ".match('(a+)+$') ? 1 : 0", "not supported: match"},
      {"a slow body in a short loop", "for (var i = 0; i < 100000; i++) Array(5000000).join(''); 1",
       "the expression ran too long and was stopped"},
      {"an endless loop", "for (;;) {}", "the expression ran too long and was stopped"},
      {"the guard shadowed", "var $tick = 0; for (;;) {}", "names starting with '$' are reserved"},
      {"the guard rebound", "$tick = Math.random; while (true) {}", "names starting with '$' are reserved"},
      {"a helper rebound", "$add = Math.max; 1 + 2", "names starting with '$' are reserved"},
      {"the global object through this", "this.x = 1", "TypeError"},
      {"the global object by name", "globalThis.y = 1", "globalThis is not defined"},
      {"a built-in replaced", "Math.sin = Math.cos; 1", "TypeError"},
      {"a prototype extended", "Array.prototype.sum = 5; 1", "TypeError"},
      {"a host object changed", "thisLayer.position = 5; 1", "TypeError"},
      {"an accessor defined", "Object.defineProperty([], 0, {get: Math.random}); 1", "TypeError"},
      {"a huge array added to", "Array(3e8) + 1", "and was stopped"},
      {"a huge array multiplied", "Array(3e8) * 2", "and was stopped"},
      {"a huge array as a point", "thisLayer.toWorld(Array(3e8))[0]", "a point is [x, y] or [x, y, z]"},
      {"a huge array as the result", "Array(1e7)", "was stopped"},
      {"a long array as the result", "Array(1e4)", "the expression gives 10000 values, more than any stream has"},
      {"a result whose conversion to text never ends", "({toString: function () { for (;;) {} }})",
       "the expression gives an object where a number is needed"},
      {"a function calling itself without end", "function f(n) { return f(n + 1) + f(n + 2) }\nf(0)", "RangeError"},
      {"a function calling itself twice each time",
       "function f(n) { return n > 40 ? 0 : f(n + 1) + f(n + 1) + 1 }\nf(0)",
       "the expression ran too long and was stopped"},
      {"the global object through a function", "(function () { return this })().x = 1", "TypeError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.a, "opacity").expression = c.text;
    EXPECT_EQ(s.Eval(s.a, "opacity", 1.0), Values{100});
    const char* modern = svhost::ExpressionEngineRunsModernSyntax() ? ModernEngineError(c.name) : "";
    if (!modern)
      EXPECT_EQ(s.Error(s.a, "opacity"), "(no error)");
    else
      EXPECT_TRUE(Contains(s.Error(s.a, "opacity"), *modern ? modern : c.error)) << s.Error(s.a, "opacity");
    // The next evaluation starts afresh: the budgets are those of a new evaluation.
    s.S(s.b, "rotationX").expression = "s = 0; for (var i = 0; i < 1000; i++) s += i; s";
    EXPECT_EQ(s.Eval(s.b, "rotationX", 1.0), Values{499500});
  }
}

TEST(ExpressionSandbox, RandomNumbersAndDatesAreTheSameOnEveryRun) {
  Scene s;
  s.S(s.a, "opacity").expression = "Math.random() * 100";
  s.S(s.a, "rotationZ").expression = "Math.random() * 100";
  s.S(s.a, "scale").expression = "d = Date.now(); [d % 1000000, Date().length, 0]";
  const double first = s.Eval(s.a, "opacity", 1.0)[0];
  ExpressionEngine again;
  EXPECT_EQ(again.Value(StreamRef::Transform(*s.a, "opacity"), 1.0)[0], first);
  EXPECT_NE(s.Eval(s.a, "rotationZ", 1.0)[0], first); // seeded by the stream, as random() is
  EXPECT_NE(s.Eval(s.a, "opacity", 2.0)[0], first);   // and by the time
  // 2000-01-01T00:00:00Z is 946684800000 ms; at 1.5 s: 946684801500, of which the last six digits.
  EXPECT_EQ(s.Eval(s.a, "scale", 1.5), (Values{801500, 24, 0}));
  EXPECT_EQ(s.Error(s.a, "scale"), "(no error)");
}

TEST(ExpressionSandbox, NothingOneEvaluationDefinesIsSeenByAnother) {
  struct Case {
    const char* name;
    const char* first; // on A's opacity, evaluated first
    const char* then;  // on B's opacity
    double expected;   // B's value
  } cases[] = {
      {"a name assigned without var", "shared = 5; 1", "typeof shared === 'undefined' ? 1 : 2", 1},
      {"a name declared with var", "var kept = 5; 1", "typeof kept === 'undefined' ? 1 : 2", 1},
      {"a helper's name reused", "add = 0; clamp = 1; 1", "add(1, 2) + clamp(5, 0, 1)", 4},
      {"a seed set", "seedRandom(99, true); 1", "seedRandom(99, true); r = random(); seedRandom(5); r < 1 ? 1 : 2", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.a, "opacity").expression = c.first;
    s.S(s.b, "opacity").expression = c.then;
    EXPECT_EQ(s.Eval(s.a, "opacity", 1.0), Values{1});
    EXPECT_EQ(s.Eval(s.b, "opacity", 1.0), Values{c.expected});
    EXPECT_EQ(s.Error(s.b, "opacity"), "(no error)");
  }
}

TEST(ExpressionSandbox, AnErrorNamesTheStreamAndThePlaceOnce) {
  struct Case {
    const char* name;
    const char* stream;
    const char* text;
    std::string error; // the whole text
  } cases[] = {
      {"an unknown layer in the second statement", "opacity", "x = 1\nthisComp.layer(\"Nobody\").opacity",
       "layer \"A\", opacity: no layer named \"Nobody\" in the composition (in the statement at character 7)"},
      {"a member the layer does not have", "opacity", "thisLayer.nothing()",
       "layer \"A\", opacity: layer \"A\" has no member 'nothing'"},
      {"a type error in the first statement", "opacity", "thisLayer.index()",
       "layer \"A\", opacity: TypeError: 1 not callable (property 'index' of [object Object]) "
       "(in the statement at character 1)"},
      {"a syntax error", "position", "[1, 2",
       "layer \"A\", position: syntax error: expected ',' or ']', found the end "
       "at character 6"},
      {"a result of the wrong kind", "position", "5",
       "layer \"A\", position: the expression gives a number where 3 numbers are needed"},
      {"an unknown name", "opacity", "glow(1, 5)", "layer \"A\", opacity: glow is not defined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.a, c.stream).expression = c.text;
    s.Eval(s.a, c.stream, 1.0);
    std::string expected = c.error;
    // SpiderMonkey words its own type errors.
    if (svhost::ExpressionEngineRunsModernSyntax() && expected.find("TypeError: 1 not callable") != std::string::npos)
      expected = "layer \"A\", opacity: TypeError: thisLayer.index is not a function (in the statement at character 1)";
    EXPECT_EQ(s.Error(s.a, c.stream), expected);
  }
}

TEST(ExpressionSandbox, ErrorTextsAreCutToAnExcerpt) {
  Scene s;
  s.S(s.a, "opacity").expression = "'z'.repeat(5000000)";
  s.Eval(s.a, "opacity", 1.0);
  const std::string error = s.Error(s.a, "opacity");
  EXPECT_LT(error.size(), 300u);
  EXPECT_EQ(error, "layer \"A\", opacity: the expression gives " + std::string(160, 'z') +
                       "... (5000000 bytes) where a number is needed");
}

TEST(ExpressionSandbox, AStreamReadingItselfGetsItsPreExpressionValue) {
  struct Case {
    const char* name;
    const char* text;
    double expected; // at 2 s; the keyframes go from 0 at 0 s to 90 at 2 s
  } cases[] = {
      {"through its layer", "thisLayer.rotation.valueAtTime(time - 1) + 1", 46},
      {"through thisProperty", "thisProperty.valueAtTime(time - 1) + 1", 46},
      {"through its bare name", "rotation + 1", 91},
      {"by the layer's name", "thisComp.layer(\"A\").rotation.valueAtTime(0.5) * 2", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.S(s.a, "rotationZ").keyframes = {{A_Time{0, 30}, {0}}, {A_Time{60, 30}, {90}}};
    s.S(s.a, "rotationZ").expression = c.text;
    EXPECT_EQ(s.Eval(s.a, "rotationZ", 2.0), Values{c.expected});
    EXPECT_EQ(s.Error(s.a, "rotationZ"), "(no error)");
  }
}

} // namespace

// The language designers write today: let/const, arrow functions and
// template literals (nested substitutions included), as the rewriter reads
// them and as the engine runs them, against values worked out by hand.
// Where the engine does not run the current edition itself (Duktape), the
// rewriter writes them in the older language; the cases that depend on the
// current edition's own meaning (block scope) are skipped there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expr/engine.h"
#include "expr/engine_text.h"
#include "expr/rewriter.h"
#include "two_layer_scene.h"

namespace {

using svhost::expr::Rewrite;
using svhost::expr::RewriteOptions;
using Values = std::vector<double>;

std::string Body(const std::string& text, bool modern) {
  RewriteOptions options;
  options.modernSyntax = modern;
  options.loopGuards = !modern;
  std::string body = svhost::EngineTextToBytes(Rewrite(text, options).body);
  body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
  return body;
}

TEST(ModernSyntaxRewrite, EachFormAsWrittenOrInTheOlderLanguage) {
  struct Case {
    const char* name;
    const char* text;
    const char* modern; // handed to an engine of the current edition
    const char* older;  // written in the older language, guards included
  } cases[] = {
      {"let and const", "let a = 1; const b = a * 2", "let a=1;const b=$mul(a,2);", "var a=1;var b=$mul(a,2);"},
      {"arrow with one bare parameter", "f = x => x * 2", "$r=(f=((x)=>{return $mul(x,2);}));",
       "$r=(f=(function(x){if(!$tick())return;return $mul(x,2);}));"},
      {"arrow with parameters in parentheses", "f = (a, b) => a - b", "$r=(f=((a,b)=>{return $sub(a,b);}));",
       "$r=(f=(function(a,b){if(!$tick())return;return $sub(a,b);}));"},
      {"arrow without parameters and a block", "f = () => { return 1 + 2 }", "$r=(f=(()=>{return $add(1,2);}));",
       "$r=(f=(function(){if(!$tick())return;return $add(1,2);}));"},
      {"a group is not an arrow", "(a + b) * 2", "$r=$mul(($add(a,b)),2);", "$r=$mul(($add(a,b)),2);"},
      {"template without substitutions", "`a \"b\"`", "$r=`a \\\"b\\\"`;", "$r=(\"a \\\"b\\\"\");"},
      {"template with substitutions", "`x=${a + 1}, y=${b}`", "$r=`x=${$add(a,1)}, y=${b}`;",
       "$r=(\"x=\"+String($add(a,1))+\", y=\"+String(b)+\"\");"},
      {"a substitution holding braces and a template", "`<${ {k: `in${c}`}.k }>`", "$r=`<${({k:`in${c}`}).k}>`;",
       "$r=(\"<\"+String(({k:(\"in\"+String(c)+\"\")}).k)+\">\");"},
      {"a line break in a template", "`a\nb`", "$r=`a\\nb`;", "$r=(\"a\\nb\");"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Body(c.text, true), c.modern);
    EXPECT_EQ(Body(c.text, false), c.older);
  }
}

TEST(ModernSyntaxRewrite, NamesInsideArrowsAndTemplatesAreSeen) {
  const auto p = Rewrite("s = `${index}`; f = (k) => k + width; f(1)");
  EXPECT_EQ(p.assigned, (std::set<std::string>{"f", "s"}));
  EXPECT_EQ(p.free, (std::set<std::string>{"index", "width"})); // layer shorthands: thisLayer's
}

TEST(ModernSyntaxRewrite, BrokenTemplatesAreRefusedWithWhere) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"unterminated template", "x = `abc", "unterminated template at character 5"},
      {"unterminated substitution", "`a${b", "expected '}', found the end at character 6"},
      {"an arrow without a body", "f = x =>", "expected a value, found the end at character 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Rewrite(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const svhost::expr::SyntaxError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

struct Case {
  const char* name;
  const char* text; // on layer A's opacity (or position when three values are given)
  Values expected;
};

void ExpectValues(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    svtest::EngineScene s;
    const char* stream = c.expected.size() == 1 ? "opacity" : "position";
    s.S(s.a, stream).expression = c.text;
    const Values got = s.Eval(s.a, stream, 1.0);
    EXPECT_EQ(s.Error(s.a, stream), "(no error)");
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9) << "element " << i;
  }
}

// Values the two editions agree on.
TEST(ModernSyntaxEngine, ArrowsTemplatesAndDeclarationsGiveTheirValues) {
  ExpectValues({
      {"an arrow's value", "const f = x => x * 3; f(7)", {21}},
      {"arrows as callbacks", "[1, 2, 3].map(v => v * 10).reduce((a, b) => a + b, 0)", {60}},
      {"an arrow over vectors", "const mid = (p, q) => (p + q) / 2; mid([0, 10, 20], [10, 30, 40])", {5, 20, 30}},
      {"a block-bodied arrow", "let g = (a, b) => { let s = a - b; return s * s }; g(7, 3)", {16}},
      {"a template's text", "`${index}/${thisComp.numLayers}`.length * 10", {30}},
      {"a nested template", "`${`${1 + 1}`}${2}`.length + 40", {42}},
      {"a template as a number", "+`${time * 20}`", {20}},
      {"let and const", "let x = 5; const y = 2; x = x + y; x", {7}},
      {"layer names inside an arrow", "[0].map(k => index + k)[0] + 30", {31}},
  });
}

// Values that only the current edition gives: block scope.
TEST(ModernSyntaxEngine, LetHasBlockScope) {
  if (!svhost::ExpressionEngineRunsModernSyntax())
    GTEST_SKIP() << "this engine runs let as var (no block scope): " << svhost::ExpressionEngineVersion();
  ExpectValues({
      {"each loop round its own binding",
       "const fs = []; for (let i = 0; i < 3; i++) fs.push(() => i); fs[0]() + 10",
       {10}},
      {"a block's let hides the outer", "let v = 1; { let v = 50; } v", {1}},
  });
}

} // namespace

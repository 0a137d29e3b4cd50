// The expression rewriter: binary arithmetic becomes helper calls with the
// operators' precedence kept, strings and comments pass untouched, each
// statement stores its value, and broken texts are refused with where and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "expr/engine_text.h"
#include "expr/rewriter.h"

namespace {

using svhost::expr::Rewrite;
using svhost::expr::SyntaxError;

// The rewritten body without its line breaks: each statement starts a line
// of its own (so that an error's line gives its place in the text), which
// the expectations leave out. The body is the engine's text: shown as the
// host's bytes.
std::string Body(const std::string& text) {
  // Rewrite throws SyntaxError on a refused text, and Body does not catch it, so a case that
  // expects a body fails the test by the exception itself. The body is turned back into the host's
  // bytes so that a case holding non-ASCII bytes inside a string compares byte for byte.
  std::string body = svhost::EngineTextToBytes(Rewrite(text).body);
  // Removing every '\n' drops only the breaks between statements: a raw line break inside a string
  // is refused (see "string broken by a line"), so no string in a body can hold one.
  body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
  return body;
}

// The expectations show the rules the rewriter keeps: each expression statement stores into $r, an
// assignment is wrapped in parentheses, var and let declarations store nothing (let becomes var),
// each loop condition is prefixed with $tick()&&, and each function body opens with
// if(!$tick())return;. A run of one precedence level folds from the left: "a - b + c - d" gives
// $sub($add($sub(a,b),c),d).
TEST(ExpressionRewrite, ArithmeticBecomesHelperCalls) {
  struct Case {
    const char* name;
    const char* text;
    const char* body;
  } cases[] = {
      {"precedence of * over +", "a + b * c", "$r=$add(a,$mul(b,c));"},
      {"parentheses kept", "(a + b) * c", "$r=$mul(($add(a,b)),c);"},
      {"left to right", "a / b / c - d % e", "$r=$sub($div($div(a,b),c),$mod(d,e));"},
      {"unary minus binds tighter than *", "-a * b", "$r=$mul($neg(a),b);"},
      {"minus minus", "x = -a - -b", "$r=(x=$sub($neg(a),$neg(b)));"},
      {"unary minus of a group", "-(a + b)", "$r=$neg(($add(a,b)));"},
      {"unary plus", "+a", "$r=$pos(a);"},
      {"operators inside strings stay", "\"a+b\" + 'c-d*e'", "$r=$add(\"a+b\",'c-d*e');"},
      {"escaped quotes", R"("say \"x+y\"" + 1)", R"($r=$add("say \"x+y\"",1);)"},
      {"comments left out", "a /* + b */ + c // * d", "$r=$add(a,c);"},
      {"array literals", "[1, 2] + [3, 4] * 2", "$r=$add([1,2],$mul([3,4],2));"},
      {"nested calls and members", "thisComp.layer(\"A\").effect(\"B\")(\"C\").valueAtTime(time - 2*d)",
       "$r=thisComp.layer(\"A\").effect(\"B\")(\"C\").valueAtTime($sub(time,$mul(2,d)));"},
      {"index access", "v[0] * -v[1]", "$r=$mul(v[0],$neg(v[1]));"},
      {"statements separated by ;", "x = 1; y = x / 2;\n[x, y]", "$r=(x=1);$r=(y=$div(x,2));$r=[x,y];"},
      {"statements separated by line breaks", "a = 1\nb = 2\na - b", "$r=(a=1);$r=(b=2);$r=$sub(a,b);"},
      {"a line break inside a comment separates", "a = 1 /*\n*/ a * 3", "$r=(a=1);$r=$mul(a,3);"},
      {"compound assignment", "x += [1, 2]", "$r=(x=$add(x,[1,2]));"},
      {"comparison and choice", "time < 1 ? 0 : -1 * time", "$r=((time<1)?0:$mul($neg(1),time));"},
      {"logic", "!a && b || c", "$r=(((!a)&&b)||c);"},
      {"if and else", "if (time > 1) { 5 } else 6", "if((time>1)){$r=5;} else $r=6;"},
      {"declarations", "var a = 2 * 3, b; let c = a", "var a=$mul(2,3),b;var c=a;"},
      {"loops test the budget", "for (var i = 0; i < 3; i++) s += i",
       "for(var i=0;$tick()&&(i<3);(i++))$r=(s=$add(s,i));"},
      {"while", "while (a) a -= 1", "while($tick()&&a)$r=(a=$sub(a,1));"},
      {"object literal", "({a: 1 + 2}).a", "$r=(({a:$add(1,2)})).a;"},
      {"number forms", "1.5e3 + .5 - 0x10", "$r=$sub($add(1.5e3,.5),0x10);"},
      {"host bytes inside a string", "effect(\"sv Ripplefold\")(\"\xd6\xd8\xb8\xb4\xd1\xd3\xb3\xd9       [sec]\")",
       "$r=effect(\"sv Ripplefold\")(\"\xd6\xd8\xb8\xb4\xd1\xd3\xb3\xd9       [sec]\");"},
      {"empty statements", ";;a;", "$r=a;"},
      {"a function declaration: its statements keep no result, calls test the budget",
       "function f(a) { b = a * 2; return b }", "function f(a){if(!$tick())return;(b=$mul(a,2));return b;}"},
      {"a function value", "g = function (x) { x }", "$r=(g=(function (x){if(!$tick())return;x;}));"},
      {"switch", "switch (k) { case 1: a; break; default: b }", "switch(k){case 1:$r=a;break;default:$r=b;}"},
      {"instanceof", "v instanceof Array && a + b", "$r=((v instanceof Array)&&$add(a,b));"},
      {"a long run of one level is written in one pass", "a - b + c - d", "$r=$sub($add($sub(a,b),c),d);"},
  };
  // SCOPED_TRACE labels a failure with the case name, because every case shares one EXPECT_EQ.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Body(c.text), c.body);
  }
}

// The rewriter refuses `text` with exactly `message`.
void ExpectRefused(const std::string& text, const char* message) {
  // If Rewrite returns normally, ADD_FAILURE records the case as accepted and the loop goes on. An
  // exception of any other type is not caught here and fails the whole test. EXPECT_STREQ compares
  // the whole message, so the reported character must be exact.
  try {
    Rewrite(text);
    ADD_FAILURE() << "accepted";
  } catch (const SyntaxError& e) {
    EXPECT_STREQ(e.what(), message);
  }
}

TEST(ExpressionRewrite, BrokenTextsAreRefusedWithWhereAndWhy) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  } cases[] = {
      {"operator at the end", "a +", "expected a value, found the end at character 4"},
      {"two values in a row", "a b", "expected ';' or a line break, found 'b' at character 3"},
      {"unterminated string", "x = \"abc", "unterminated string at character 5"},
      {"string broken by a line", "'ab\ncd'", "unterminated string at character 1"},
      {"unterminated comment", "a /* b", "unterminated comment at character 3"},
      {"unknown character", "a # b", "unexpected character '#' at character 3"},
      {"assignment to a value", "1 = 2", "this cannot be assigned to, found '=' at character 3"},
      {"a function without a name", "function () { return 1 }",
       "expected the function's name, found '(' at character 10"},
      {"switch without a case", "switch (a) { b }", "expected 'case' or 'default', found 'b' at character 14"},
      {"new", "new Date()", "'new' is not supported, found 'new' at character 1"},
      {"unclosed call", "f(1, 2", "expected ',' or ')', found the end at character 7"},
      {"unclosed block", "{ a", "expected '}', found the end at character 4"},
      {"name glued to a number", "3px", "a name directly after a number at character 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(c.text, c.message);
  }
}

// Concatenates `piece` `times` times; zero or a negative count gives an empty text.
std::string Repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Texts nested thousands deep are refused where they pass the limit instead
// of running the parser out of stack; ordinary depths still rewrite.
TEST(ExpressionRewrite, DeepNestingIsRefusedNotACrash) {
  // The texts are std::string because they are built at run time. The limit is crossed at a
  // different count for each construct. Parentheses are refused at the 50th '(' (character 50). "-
  // " takes two characters, so character 197 is the 99th minus (2 * 98 + 1). The blocks are
  // refused at the 101st '{', and the assignments at the 99th 'a'.
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"parentheses", Repeated("(", 10000) + "1" + Repeated(")", 10000),
       "nested too deeply, found '(' at character 50"},
      {"unary minus", Repeated("- ", 10000) + "1", "nested too deeply, found '-' at character 197"},
      {"blocks", Repeated("{", 10000) + Repeated("}", 10000), "nested too deeply, found '{' at character 101"},
      {"assignments", Repeated("a=", 10000) + "1", "nested too deeply, found 'a' at character 197"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused(c.text, c.message);
  }
  // Forty parentheses stay under the depth at which parentheses are refused (the 50th), and
  // parentheses are kept as written, so the body is "$r=", the text unchanged, and ";".
  EXPECT_EQ(Body(Repeated("(", 40) + "1" + Repeated(")", 40)),
            "$r=" + Repeated("(", 40) + "1" + Repeated(")", 40) + ";");
}

// The parameter a and the var t belong to f, so they are in neither set. u is assigned without var
// inside f and counts like the top-level x. w is only read, so it is free. f itself is in neither
// set.
TEST(ExpressionRewrite, AFunctionsOwnNamesStayItsOwn) {
  const auto p = Rewrite("function f(a) { var t = a; u = 1; return t + w }\nx = f(2)");
  EXPECT_EQ(p.assigned, (std::set<std::string>{"u", "x"}));
  EXPECT_EQ(p.free, (std::set<std::string>{"w"}));
}

// A double-byte character whose second byte reads as a backslash, right
// after a backslash in a string: the rewriter ends the string where the
// engine does, so the text after it is rewritten (and guarded) like any.
TEST(ExpressionRewrite, ADoubleByteCharacterAfterABackslashEndsTheStringWhereTheEngineDoes) {
  // The string ends after the double-byte character, so `$tick = 1` is read as code and refused at
  // its '$'. Counting s, space, =, space, quote, backslash, the two bytes, quote, ';' and space
  // puts the '$' at character 12.
  const std::string text = "s = '\\\x81\x5c'; $tick = 1";
  ExpectRefused(text, "names starting with '$' are reserved, found '$tick' at character 12");
  // Behind the same string, the while loop gets its $tick() guard: the loop was rewritten and was
  // not swallowed into the string.
  EXPECT_EQ(Body("s = '\\\x81\x5c'; while (1) {}"), "$r=(s='\\\x81\x5c');while($tick()&&1){}");
}

// k is declared with var, so it is not in assigned. position and thisComp are read but never
// assigned, so they are free.
TEST(ExpressionRewrite, AssignedNamesAreLocalAndLayerNamesStandForThisLayer) {
  const auto p = Rewrite("src = thisComp.layer(\"A\"); var k = 2; x = position + src.position * k; x");
  EXPECT_EQ(p.assigned, (std::set<std::string>{"src", "x"}));
  EXPECT_EQ(p.free, (std::set<std::string>{"position", "thisComp"}));
  // The function source takes time, value, thisLayer, thisComp and thisProperty as parameters. The
  // assigned names are declared next to $r, and the free name position is bound from thisLayer.
  // thisComp is already a parameter and gets no binding. rfind(..., 0) == 0 checks that the source
  // starts with this text.
  const std::string source = svhost::expr::FunctionSource(p);
  EXPECT_EQ(source.rfind(
                "function(time,value,thisLayer,thisComp,thisProperty){var $r,src,x,position=thisLayer.position;\n", 0),
            0u)
      << source;
  // The body ends by returning $r on a line of its own, which is the value the last storing
  // statement left in it.
  EXPECT_NE(source.find("\nreturn $r;}"), std::string::npos);
}

} // namespace

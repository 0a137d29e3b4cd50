// Turns an expression text into plain JavaScript that the engine runs.
//
// The expression language does vector arithmetic that JavaScript cannot:
// `[1, 2] + [3, 4]` adds element-wise, `[1, 2] * 3` scales. The rewriter
// parses the text (statements separated by ';' or line breaks, operator
// precedence, unary minus, member access and calls, array and object
// literals, strings, template literals, arrow functions and comments) and
// writes every binary + - * / % as a
// call of a helper ($add, $sub, $mul, $div, $mod) and unary minus as $neg,
// so the helpers decide what the operator means for the operands' kinds.
// Every expression statement stores its value in $r, so the value of the
// last statement run is the expression's result. Loops test $tick() before
// each round, and functions (declared or as values) before each call, which
// bounds how long an evaluation may run (unless the engine bounds it itself,
// RewriteOptions); inside a function a statement's
// value is not the result. `switch` and `instanceof` pass through. `new` and
// names starting with '$' (the engine's own) are refused. Each statement
// starts a line of its own, so that an error's line in the rewritten program
// gives its place in the text.
//
// The text is decoded from the host's bytes once (BytesToEngineText) before
// it is read, and the rewritten program is the engine's text: the rewriter
// and the engine agree on where every string ends. Offsets count characters
// (the host text's bytes).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tokenizer.h"

namespace svhost::expr {

struct Program {
  std::string body;                // the rewritten statements
  std::set<std::string> assigned;  // names assigned without a declaration (made local)
  std::set<std::string> free;      // names read that the text neither declares nor assigns
  std::vector<size_t> lineOffsets; // where the statement on each line of `body` starts in the text
};

struct RewriteOptions {
  // Loops test $tick() before each round and functions before each call. An
  // engine that bounds a run by itself (an interrupt) needs no guards.
  bool loopGuards = true;
  // let/const, arrow functions and template literals are handed to the
  // engine as written (an engine of the language's current edition); else
  // they are written in the older language: declarations as var, arrow
  // functions as function expressions (their `this` and `arguments` are then
  // their own), templates as concatenated strings.
  bool modernSyntax = false;
};

// Throws SyntaxError.
Program Rewrite(const std::string& text, const RewriteOptions& options = {});

// The rewritten program as a JavaScript function of (time, value, thisLayer,
// thisComp, thisProperty) returning the result: assigned names are local,
// and the layer's own properties (`position`, `effect(...)`, `index`, ...)
// stand for thisLayer's (and `key`, `loopOut`, `wiggle`, ... for
// thisProperty's) where the text uses them by their bare names. Sets
// `line_offsets` (when given) to the text offset of each line's statement.
std::string FunctionSource(const Program& program, std::vector<size_t>* line_offsets = nullptr);

// The free names that are neither the context's nor the layer's or property's
// own: they must be the engine's globals.
std::set<std::string> UnboundNames(const Program& program);

// Whether a name belongs to the host's expression language but svhost has
// nothing for it (masks, text, time remapping, ...): such a name is "not
// supported", any other unbound name "is not defined".
bool HostNameNotSupported(const std::string& name);

} // namespace svhost::expr

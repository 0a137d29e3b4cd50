// Evaluates the expressions of a project's streams with the embedded
// JavaScript engine (Duktape, or SpiderMonkey when built with
// SV_EXPR_ENGINE=spidermonkey: expr/spidermonkey/).
//
// A stream is a layer's transform stream ("position", "rotationZ", ...) or a
// parameter of one of its effects. Its value at a composition time is its
// pre-expression value (keyframes or static value, in layer time) when it
// has no expression, else what the expression gives. A value depends only on
// the stream, the time and the project, never on what was evaluated before:
// each expression text is rewritten and compiled once and kept, and each
// stream's value at a time is kept (keyed on exactly the stream and the time)
// until ForgetValues. Chains of expressions reading other layers evaluate as
// deep as the composition goes (the engine's stack does not grow with them).
//
// An expression that fails (syntax, an unknown layer, effect or parameter, a
// result of the wrong kind, too long a run or too much memory, expressions
// that read each other in a loop) is disabled as the host disables it: the
// stream gives its pre-expression value from then on and keeps the error
// text (one line), which names the stream and, where it can, the place in the
// text; the sink given to OnDisabled is told. A stream that reads itself, at
// any time, gets its pre-expression value there.
//
// Every evaluation is sealed: it sees only the host's frozen objects and
// built-ins, nothing it defines outlives it, and it is stopped after about
// a second of CPU time or 64 MB of memory, whatever it calls.
//
// Names and labels are compared as the host's bytes: each byte of a text is
// carried into the engine as the character of the same code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_text.h"
#include "project/model.h"

namespace svhost {

// The engine's name and version, as `svhost --version` lists it.
std::string ExpressionEngineVersion();

// Whether the engine runs the language's current edition itself: let and
// const with block scope, arrow functions with their enclosing `this`.
// Otherwise the rewriter writes them in the older language (var, function
// expressions), which gives the same values but for those two points.
bool ExpressionEngineRunsModernSyntax();

struct StreamRef {
  Layer* layer = nullptr;
  std::string transform; // a transform stream's name, or empty for an effect parameter
  size_t effect = 0;
  size_t param = 0;

  static StreamRef Transform(Layer& layer, const std::string& name) { return {&layer, name, 0, 0}; }
  static StreamRef Param(Layer& layer, size_t effect, size_t param) { return {&layer, "", effect, param}; }
};

class ExpressionEngine {
 public:
  ExpressionEngine();
  ~ExpressionEngine();
  ExpressionEngine(const ExpressionEngine&) = delete;
  ExpressionEngine& operator=(const ExpressionEngine&) = delete;

  // The stream's value at a composition time in seconds. Throws
  // std::invalid_argument for a stream the layer does not have.
  std::vector<double> Value(const StreamRef& stream, double comp_seconds);

  // Drops the values kept so far (after the project changed). The values kept
  // are bounded on their own (they are dropped when they grow past a limit
  // between two outermost evaluations), so no per-frame call is needed.
  void ForgetValues();

  // Told the stream's error text (one line) whenever an expression is
  // disabled; the count of disabled expressions so far.
  void OnDisabled(std::function<void(const std::string&)> sink);
  long long Disabled() const;

  // The project whose compositions comp(name) finds (without one, only the
  // composition of the stream being evaluated).
  void SetProject(const Project* project);

  // Expression runs made and texts compiled since the engine was made.
  long long Evaluations() const;
  long long Compilations() const;

  // The most memory the engine's heap has held.
  size_t PeakHeapBytes() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

} // namespace svhost

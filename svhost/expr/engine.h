// Evaluates the expressions of a project's streams with the embedded
// JavaScript engine (Duktape).
//
// A stream is a layer's transform stream ("position", "rotationZ", ...) or a
// parameter of one of its effects. Its value at a composition time is its
// pre-expression value (keyframes or static value, in layer time) when it
// has no expression, else what the expression gives. Each expression text is
// rewritten and compiled once and kept; each stream is evaluated at most once
// per time until ForgetValues.
//
// An expression that fails (syntax, an unknown layer, effect or parameter, a
// result of the wrong kind, too long a run or too much memory, expressions
// that read each other in a loop) is disabled as the host disables it: the
// stream gives its pre-expression value from then on and keeps the error
// text, which names the stream and, where it can, the place in the text. A
// stream that reads itself gets its pre-expression value.
//
// Every evaluation is sealed: it sees only the host's frozen objects and
// built-ins, nothing it defines outlives it, and it is stopped after about
// a second of CPU time or 64 MB of memory, whatever it calls.
//
// Names and labels are compared as the host's bytes: each byte of a text is
// carried into the engine as the character of the same code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "project/model.h"

namespace svhost {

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

  // Drops the values kept so far (after the project changed).
  void ForgetValues();

  // Expression runs made and texts compiled since the engine was made.
  long long Evaluations() const;
  long long Compilations() const;

  // The most memory the engine's heap has held.
  size_t PeakHeapBytes() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Bytes as the engine's text (each byte the character of the same code,
// written as UTF-8), and back; characters above 255 become '?'.
std::string BytesToEngineText(const std::string& bytes);
std::string EngineTextToBytes(const std::string& text);

} // namespace svhost

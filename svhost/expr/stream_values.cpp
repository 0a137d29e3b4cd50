/*
 * Holds the engine-independent rules of an evaluation. Resolve reads a stream's value before its
 * expression, and ResultNumbers checks a script's result against that stream's dims and pre
 * values. The output is either the stream's new numbers or an error text. TimeBits turns times
 * into keys. Needed, Excerpt, StreamLabel and OneLine build the error messages.
 */
#include "stream_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "project/param_numbers.h"

namespace svhost::expr {

Resolved Resolve(const StreamRef& s, double comp_seconds) {
  Layer& layer = *s.layer;
  // With comp_seconds 5 and a layer offset of 2 seconds, t is 3.
  const double t = comp_seconds - TimeToSeconds(layer.offset); // streams are keyed in layer time
  if (!s.transform.empty()) {
    auto it = layer.transform.find(s.transform);
    if (it == layer.transform.end()) throw std::invalid_argument("a layer has no stream \"" + s.transform + "\"");
    Stream& st = it->second;
    return {st.ValueAt(t), &st.expression, &st.expressionError, st.value.size()};
  }
  if (s.effect >= layer.effects.size())
    throw std::invalid_argument("the layer has no effect " + std::to_string(s.effect + 1));
  EffectInstance& fx = *layer.effects[s.effect];
  // Parameter indices start at 1; index 0 is refused.
  if (s.param < 1 || s.param >= fx.params.size())
    throw std::invalid_argument("the effect has no parameter " + std::to_string(s.param));
  ParamState& p = fx.params[s.param];
  std::vector<double> now = ParamNumbers(p.def, p.layerId);
  // dims comes from the unkeyframed numbers, before keyframes replace now, so it follows the
  // parameter's definition.
  const size_t dims = now.size();
  if (!p.keyframes.empty()) now = KeyframedValue(p.keyframes, t, true);
  return {now, &p.expression, &p.expressionError, dims};
}

uint64_t TimeBits(double t) {
  // -0 == 0 is true, so the assignment gives both the same bit pattern.
  if (t == 0.0) t = 0.0; // -0 and 0 are one moment
  uint64_t b;
  std::memcpy(&b, &t, sizeof b);
  return b;
}

std::string Needed(size_t n) { return n == 1 ? "a number is needed" : std::to_string(n) + " numbers are needed"; }

std::string Excerpt(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  // A 200-byte text with limit 160 becomes its first 160 bytes followed by "... (200 bytes)".
  return text.substr(0, limit) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string StreamLabel(const StreamRef& s) {
  const std::string where = "layer \"" + Excerpt(s.layer->DisplayName()) + "\", ";
  if (!s.transform.empty()) return where + s.transform;
  return where + "effect " + std::to_string(s.effect + 1) + " parameter " + std::to_string(s.param);
}

std::string OneLine(std::string text) {
  for (char& ch : text)
    if (ch == '\n' || ch == '\r') ch = ' ';
  return text;
}

void ClampAsTheHost(const StreamRef& s, std::vector<double>* v) {
  // Effect parameters have an empty transform name and are never clamped.
  if (s.transform == "opacity")
    for (double& x : *v) x = std::clamp(x, 0.0, 100.0);
}

bool ResultNumbers(std::vector<double> v, bool array, size_t dims, const std::vector<double>& pre,
                   std::vector<double>* out, std::string* error) {
  if (!array) {
    // Each comma expression stores the error and then returns false.
    if (dims != 1) return *error = "the expression gives a number where " + Needed(dims), false;
  } else {
    if (dims == 1) return *error = "the expression gives an array where a number is needed", false;
    if (v.size() != dims && !(dims == 3 && v.size() == 2))
      return *error = "the expression gives " + std::to_string(v.size()) + " values where " + Needed(dims), false;
    // With dims 3, v {10,20} and pre {1,2,5}, the result is {10,20,5}; when pre has a different
    // length, 0 fills in.
    if (v.size() < dims) v.push_back(pre.size() == dims ? pre[dims - 1] : 0.0);
  }
  for (size_t i = 0; i < v.size(); ++i)
    if (!std::isfinite(v[i]))
      return *error = array ? "element " + std::to_string(i) + " of the expression's result is not a finite number"
                            : "the expression gives a value that is not a finite number",
             false;
  *out = std::move(v);
  // out is written only when every value is finite.
  return true;
}

} // namespace svhost::expr

// The rules of an evaluation that do not depend on the JavaScript engine,
// shared by both engines: what a stream holds before its expression, how a
// result becomes the stream's numbers (or the error saying why not), the
// host's clamping, and the texts of errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine.h"

namespace svhost::expr {

constexpr size_t kExcerptBytes = 160;   // of a text quoted in an error
constexpr size_t kErrorBytes = 400;     // of an error's reason
constexpr size_t kMaxResultValues = 64; // an array result longer than this is refused unread

// What a stream holds at a moment, before its expression.
struct Resolved {
  std::vector<double> pre;
  const std::optional<std::string>* expression = nullptr;
  std::optional<std::string>* error = nullptr;
  size_t dims = 0;
};

// Throws std::invalid_argument for a stream the layer does not have.
Resolved Resolve(const StreamRef& s, double comp_seconds);

// A time as a key: -0 and 0 are one moment.
uint64_t TimeBits(double t);

// "a number is needed", "3 numbers are needed".
std::string Needed(size_t n);

// A text cut to a short excerpt for an error message.
std::string Excerpt(const std::string& text, size_t limit = kExcerptBytes);

// `layer "A", opacity` or `layer "A", effect 1 parameter 2`.
std::string StreamLabel(const StreamRef& s);

// Error texts are one line: a line break from the text or the engine becomes a space.
std::string OneLine(std::string text);

// Where the host clamps a stream's value, whatever the expression gives.
void ClampAsTheHost(const StreamRef& s, std::vector<double>* v);

// A result's numbers (`array`: it was an array) as the stream's `dims`
// numbers, or false with the error. A two-value result for a three-value
// stream keeps the stream's own third value (from `pre`).
bool ResultNumbers(std::vector<double> v, bool array, size_t dims, const std::vector<double>& pre,
                   std::vector<double>* out, std::string* error);

} // namespace svhost::expr

// The engine's runtime in JavaScript: the arithmetic helpers the rewriter
// calls, the vector and interpolation functions, random numbers, and the
// objects that stand for the composition, its layers and their properties.
#pragma once

namespace svhost::expr {

extern const char* const kPrelude;

} // namespace svhost::expr

// When each copy starts: the source's offset plus k times the Layer Delay,
// as a time in the source offset's scale. Pure arithmetic, no host calls.
#pragma once

#include "aegp_suites.h"

namespace ripplefold {

// Copy k's offset: (k x delay + source offset in seconds) x scale, truncated
// toward zero. The product is computed in double precision, where a decimal
// delay such as 0.3 s is not exact (3 x 0.3 x 30 gives 26.999...): a result
// within a tiny tolerance of a whole number (far below one tick) counts as
// that number, so no frame is lost to rounding noise. False, with *offset
// left alone, when the result does not fit a 32-bit time value (or the
// scale is 0).
bool CopyOffset(const A_Time& source_offset, double delay_seconds, int k, A_Time* offset);

} // namespace ripplefold

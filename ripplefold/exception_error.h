// Turns the exception in flight into the error code the host receives, so
// that no exception crosses the entry point.
#pragma once

#include "pf_effect.h"

namespace ripplefold {

// Call only inside a catch block. A thrown PF_Err (the scoped suite holder's
// 516 for a missing suite) is that error; std::bad_alloc is
// PF_Err_OUT_OF_MEMORY; anything else is PF_Err_INTERNAL_STRUCT_DAMAGED.
PF_Err ErrorFromCurrentException() noexcept;

} // namespace ripplefold

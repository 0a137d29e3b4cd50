// Turns the exception in flight into the error code the host receives, so
// that no exception crosses an effect's entry point. Both effects' entry
// points end in the same lines:
//
//   try { return Dispatch(...); } catch (...) { return ErrorFromCurrentException(); }
#pragma once

#include "pf_effect.h"

// Call only inside a catch block. A thrown PF_Err (the scoped suite holder's
// 516 for a missing suite) is that error; a DRAWBOT_Exception (a drawing
// surface whose state could not be saved) is the host's Drawbot error it
// carries; std::bad_alloc is PF_Err_OUT_OF_MEMORY; anything else is
// PF_Err_INTERNAL_STRUCT_DAMAGED.
PF_Err ErrorFromCurrentException() noexcept;

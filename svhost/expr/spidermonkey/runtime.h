// The SpiderMonkey runtime svhost's expressions run in: the engine is
// started once per process (JS_Init) and gives one context (JSContext) to the
// thread that first asks for it; every ExpressionEngine makes its own global
// (its own realm) in that context, so nothing one engine's evaluations define
// is seen by another's.
//
// Bounds are the engine's own: the context's garbage-collected heap may not
// grow past kHeapBytes, and a watchdog thread asks the engine to interrupt
// the running script once the evaluating thread has used its CPU budget or
// the process's allocated memory has grown by kHeapBytes since the
// evaluation began (the engine's malloc'd memory, array elements and texts,
// is outside its heap limit; svhost's own helpers count too); the interrupt
// callback then ends the script (an uncatchable stop). Memory is read every
// few milliseconds, so one built-in call may go beyond the budget before it
// is stopped.
#pragma once

#include <jsapi.h>

#include <cstddef>

namespace svhost::expr::sm {

// The most memory the context's heap may hold, in bytes.
constexpr size_t kHeapBytes = size_t(64) << 20;

// The thread's context, made (with the engine started) on first use. Throws
// std::runtime_error when the engine cannot start or when another thread
// already owns the context.
JSContext* Context();

// The bounds of the running evaluation: Arm starts them (the thread's CPU
// time and the process's allocated memory from now on are counted), Disarm
// ends them. Expired and MemorySpent tell whether a budget ran out since
// Arm; the interrupt callback then stops every script.
void Arm(double cpu_seconds);
void Disarm();
bool Expired();
bool MemorySpent();

// The native stack quota for the context (0: no quota): on Linux the thread's
// own stack; the Winelib build runs on a stack of Wine's making, which the
// engine cannot find by itself (stack_quota_linux.cpp, stack_quota_winelib.cpp).
size_t NativeStackQuota();

} // namespace svhost::expr::sm

// Work that loads a plug-in, run where the plug-in cannot take svhost down
// with it: in a child process on Linux, so that a library whose constructor
// or entry point crashes ends that process and svhost reports the signal.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace svhost {

// The child ended without an answer (a signal, an exit of its own).
struct IsolatedRunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs `work` in a child process and returns the bytes it returned. An
// exception `work` throws comes back as std::runtime_error with its text; a
// child killed by a signal throws IsolatedRunError naming the signal. What
// the child prints on standard output goes to standard error, so that the
// parent's output stays its own. On Windows `work` runs in this process.
std::string RunIsolated(const std::function<std::string()>& work);

} // namespace svhost

// Work that loads a plug-in, run where the plug-in cannot take svhost down
// with it: on Linux in a fresh process of svhost (process/child_start.h),
// so that a library whose constructor or entry point crashes ends that
// process and svhost reports the signal.
#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace svhost {

// The child ended without an answer (a signal, an exit of its own).
struct IsolatedRunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A piece of work that returns bytes, by its name among the child works
// (the parent names it, the child runs it) and the function that does it
// from its job alone.
struct IsolatedWork {
  const char* name;
  std::string (*run)(const nlohmann::json& job);
};

// Runs `work` on `job` in a child process and returns the bytes it
// returned. An exception `work` throws comes back as std::runtime_error
// with its text; a child killed by a signal throws IsolatedRunError naming
// the signal. What the child prints on standard output goes to standard
// error, so that the parent's output stays its own. On Windows `work` runs
// in this process.
std::string RunIsolated(const IsolatedWork& work, const nlohmann::json& job);

// The child's side of RunIsolated: runs `work` on `job` and answers on
// `answer_fd`. Returns the child's exit code.
int AnswerIsolated(const IsolatedWork& work, const nlohmann::json& job, int answer_fd);

} // namespace svhost

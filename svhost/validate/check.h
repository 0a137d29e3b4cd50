// The checks of `svhost validate`: each is a function that puts one side of a
// plug-in through its paces and either returns what it saw (a pass) or
// throws CheckFailure with the reason. Each runs in a process of its own, so
// a check may crash, hang or leak without harming the others.
#pragma once

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace svhost {

struct CheckFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a check is given.
struct CheckInput {
  std::string pluginPath;
  uint64_t seed = 0;     // the check's own seed, derived from the run's seed and its name
  int strictness = 5;    // 1 to 10: how many rounds and random cases
  std::string tracePath; // where the host writes its trace (read back after a crash)
};

// A check: returns a short note on what it saw, or throws.
using CheckFunction = std::string (*)(const CheckInput& input);

struct CheckDef {
  const char* name;
  const char* about;
  CheckFunction run;
};

// Tells whoever runs the check what it is doing now, so that a crash can be
// reported with the step it happened in. The runner listens in the child
// process; without a listener nothing happens.
void NoteStep(const std::string& what);
void SetStepListener(void (*listener)(const std::string& what));

// Tells whoever runs the check the value of each parameter of the instance
// it is working on (`"Amount" = 100`), so that a failure is reported with
// the values in force. Without a listener nothing happens.
void NoteValues(const std::vector<std::string>& values);
void SetValuesListener(void (*listener)(const std::vector<std::string>& values));

// Every check, in the order they run.
const std::vector<CheckDef>& ValidationChecks();

// The check's seed: the run's seed and the check's name mixed, so that one
// check can be replayed alone with the run's seed.
uint64_t CheckSeed(uint64_t run_seed, const std::string& name);

// How many rounds or random cases a strictness asks for: `per_level` for
// each level of strictness, at least one.
int CasesFor(int strictness, int per_level);

std::string ScanCheck(const CheckInput& input);
std::string ParametersCheck(const CheckInput& input);
std::string RenderCheck(const CheckInput& input);
std::string DeclaredCheck(const CheckInput& input);
std::string ResourcesCheck(const CheckInput& input);
std::string LifecycleCheck(const CheckInput& input);
std::string StateCheck(const CheckInput& input);
std::string EventsCheck(const CheckInput& input);

} // namespace svhost

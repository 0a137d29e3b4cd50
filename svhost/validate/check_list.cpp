/*
 * Lists the validation checks with their names and descriptions, and keeps the step and value
 * listeners as process-wide function pointers. It also derives each check's seed and its number of
 * cases from the run's settings.
 */
#include "check.h"

namespace svhost {

const std::vector<CheckDef>& ValidationChecks() {
  // Built once, on the first call; the returned reference stays valid for the rest of the program.
  static const std::vector<CheckDef> checks = {
      {"scan", "the PiPL is readable, names the exported entry point and agrees with global setup", ScanCheck},
      {"parameters", "declared parameters are consistent; values set as a user would, each followed by renders",
       ParametersCheck},
      {"render",
       "output only inside the output world, same bytes twice and without row padding, empty, 1 x 1 and oversized "
       "layers",
       RenderCheck},
      {"declared", "downsampled renders like the full one; PIX_INDEPENDENT and DEEP_COLOR_AWARE as declared",
       DeclaredCheck},
      {"resources", "nothing left behind by any command: suites, handles, worlds, audio, drawing objects",
       ResourcesCheck},
      {"lifecycle", "setup and set-down repeated and in the orders the host allows, many instances", LifecycleCheck},
      {"state", "flatten, reload and duplicate keep the renders and the values", StateCheck},
      {"events", "random clicks, drags and releases on the custom control with draw events between", EventsCheck},
  };
  return checks;
}

namespace {
// Both start null, so NoteStep and NoteValues do nothing until a listener is set, and setting null
// removes it again.
void (*g_stepListener)(const std::string&) = nullptr;
void (*g_valuesListener)(const std::vector<std::string>&) = nullptr;
} // namespace

void NoteStep(const std::string& what) {
  if (g_stepListener) g_stepListener(what);
}

void SetStepListener(void (*listener)(const std::string& what)) { g_stepListener = listener; }

void NoteValues(const std::vector<std::string>& values) {
  if (g_valuesListener) g_valuesListener(values);
}

void SetValuesListener(void (*listener)(const std::vector<std::string>& values)) { g_valuesListener = listener; }

uint64_t CheckSeed(uint64_t run_seed, const std::string& name) {
  // FNV-1a over the name, then one splitmix64 step over both.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  // Deterministic: the same run seed and name give the same seed on every call, with the name's
  // hash added before mixing.
  uint64_t z = run_seed + h + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Products below 1 become 1: strictness 5 with 20 per level gives 100, while strictness 0 gives 1.
int CasesFor(int strictness, int per_level) { return strictness * per_level < 1 ? 1 : strictness * per_level; }

} // namespace svhost

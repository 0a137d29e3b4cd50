/*
 * Keeps the faults a scenario plans and counts calls by function name, so that the n-th call of a
 * function can be made to fail. Suite faults are matched on name and version alone. After the run,
 * Unreached reports each call fault whose call number was never reached.
 */
#include "fault_plan.h"

#include <string_view>

namespace svhost {

void FaultPlan::Add(CallFault fault) {
  Counted& counted = calls_[fault.call];
  counted.faults.push_back(std::move(fault));
}

// The count rises before the faults are compared, so nth 1 matches the very first call. When two
// faults share an nth, the one added first wins.
std::optional<A_Err> FaultPlan::CountCall(const char* fn) {
  if (calls_.empty()) return std::nullopt;
  auto it = calls_.find(std::string_view(fn));
  if (it == calls_.end()) return std::nullopt;
  Counted& counted = it->second;
  ++counted.calls;
  for (const CallFault& fault : counted.faults)
    if (fault.nth == counted.calls) return fault.error;
  return std::nullopt;
}

bool FaultPlan::Withdraws(const std::string& suite, int32_t version) const {
  for (const SuiteFault& fault : suites_)
    if (fault.suite == suite && fault.version == version) return true;
  return false;
}

std::vector<std::string> FaultPlan::Unreached() const {
  std::vector<std::string> texts;
  for (const auto& [fn, counted] : calls_)
    for (const CallFault& fault : counted.faults)
      if (fault.nth > counted.calls)
        texts.push_back(fn + " call " + std::to_string(fault.nth) + ": only " + std::to_string(counted.calls) +
                        " call(s) were made");
  return texts;
}

} // namespace svhost

// Failures a scenario asks the host to inject, so that tests can see what a
// plug-in does when a host call fails or a suite is missing.
//
// A call fault makes the n-th call of a host function (counted over the
// whole run, by the function's name as the suites list it) fail with a given
// error without doing anything; a suite fault makes a suite unavailable, as
// on a host that lacks it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pf_effect.h"

namespace svhost {

struct CallFault {
  std::string call;  // "AEGP_SetLayerParent", "host_new_handle", ...
  long long nth = 1; // 1 is the first call
  A_Err error = 0;
};

struct SuiteFault {
  std::string suite; // "AEGP Keyframe Suite"
  int32_t version = 0;
};

class FaultPlan {
 public:
  void Add(CallFault fault);
  void Add(SuiteFault fault) { suites_.push_back(std::move(fault)); }
  bool Empty() const { return calls_.empty() && suites_.empty(); }

  // Counts one call of `fn`; the error it is to fail with when a fault is
  // planned for this call.
  std::optional<A_Err> CountCall(const char* fn);

  // True when the suite is to be unavailable.
  bool Withdraws(const std::string& suite, int32_t version) const;

  // The faults planned for calls that were never reached, one text each
  // ("AEGP_SetLayerParent call 3: only 2 calls were made").
  std::vector<std::string> Unreached() const;

 private:
  struct Counted {
    long long calls = 0;
    std::vector<CallFault> faults;
  };
  std::map<std::string, Counted, std::less<>> calls_; // only functions with a fault are counted
  std::vector<SuiteFault> suites_;
};

} // namespace svhost

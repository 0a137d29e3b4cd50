// The basic suite: acquisition and release of the registry's suites, counted
// per command (and per idle hook call) so that an unbalanced pair is reported.
#include <cstdlib>
#include <cstring>

#include "host_call.h"

namespace svhost {

namespace {

using nlohmann::json;

// A suite the scenario withdraws is not found, as on a host that lacks it;
// the trace marks that failure as injected.
SPErr SV_CALLCONV AcquireSuite(const char* name, int32_t version, const void** suite) noexcept {
  return Serve(kBasicCalls, "AcquireSuite", [&](HostCall& call) {
    Host& host = call.host();
    const bool withdrawn = name && host.faults().Withdraws(name, version);
    const void* table = name && !withdrawn ? host.suites().Find(name, version) : nullptr;
    if (suite) *suite = table;
    SPErr err = table && suite ? kSPNoError : kSPSuiteNotFoundError;
    if (!err && host.Caller()) ++host.Caller()->suiteBalance[{name, version}];
    json args = {{"name", name ? name : ""}, {"version", version}};
    if (withdrawn) args["injected"] = true;
    return call.Done(err, args);
  });
}

SPErr SV_CALLCONV ReleaseSuite(const char* name, int32_t version) noexcept {
  return Serve(kBasicCalls, "ReleaseSuite", [&](HostCall& call) {
    Host& host = call.host();
    SPErr err = name && host.suites().Find(name, version) ? kSPNoError : kSPSuiteNotFoundError;
    if (!err && host.Caller()) --host.Caller()->suiteBalance[{name, version}];
    return call.Done(err, {{"name", name ? name : ""}, {"version", version}});
  });
}

SPBoolean SV_CALLCONV IsEqual(const char* a, const char* b) noexcept { return a && b && std::strcmp(a, b) == 0; }

SPErr SV_CALLCONV AllocateBlock(size_t size, void** block) noexcept {
  *block = std::malloc(size ? size : 1);
  return *block ? kSPNoError : kSPOutOfMemoryError;
}

SPErr SV_CALLCONV FreeBlock(void* block) noexcept {
  std::free(block);
  return kSPNoError;
}

SPErr SV_CALLCONV ReallocateBlock(void* block, size_t size, void** grown) noexcept {
  *grown = std::realloc(block, size ? size : 1);
  return *grown ? kSPNoError : kSPOutOfMemoryError;
}

SPErr SV_CALLCONV Undefined() noexcept { return kSPNoError; }

SPBasicSuite g_basic = {AcquireSuite, ReleaseSuite, IsEqual, AllocateBlock, FreeBlock, ReallocateBlock, Undefined};

} // namespace

SPBasicSuite* BasicSuite() { return &g_basic; }

} // namespace svhost

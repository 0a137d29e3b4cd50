// The basic suite: acquisition and release of the registry's suites, counted
// per command (and per idle hook call) so that an unbalanced pair is reported.
#include <cstdlib>
#include <cstring>

#include "host.h"

namespace svhost {

namespace {

SPErr AcquireSuite(const char* name, int32_t version, const void** suite) {
  Host& host = *CurrentHost();
  const void* table = name ? host.suites().Find(name, version) : nullptr;
  if (suite) *suite = table;
  SPErr err = table && suite ? kSPNoError : kSPSuiteNotFoundError;
  if (!err && host.Caller()) ++host.Caller()->suiteBalance[{name, version}];
  host.TraceCall("basic", nullptr, 0, "AcquireSuite", {{"name", name ? name : ""}, {"version", version}}, err);
  return err;
}

SPErr ReleaseSuite(const char* name, int32_t version) {
  Host& host = *CurrentHost();
  SPErr err = name && host.suites().Find(name, version) ? kSPNoError : kSPSuiteNotFoundError;
  if (!err && host.Caller()) --host.Caller()->suiteBalance[{name, version}];
  host.TraceCall("basic", nullptr, 0, "ReleaseSuite", {{"name", name ? name : ""}, {"version", version}}, err);
  return err;
}

SPBoolean IsEqual(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

SPErr AllocateBlock(size_t size, void** block) {
  *block = std::malloc(size ? size : 1);
  return *block ? kSPNoError : kSPOutOfMemoryError;
}

SPErr FreeBlock(void* block) {
  std::free(block);
  return kSPNoError;
}

SPErr ReallocateBlock(void* block, size_t size, void** grown) {
  *grown = std::realloc(block, size ? size : 1);
  return *grown ? kSPNoError : kSPOutOfMemoryError;
}

SPErr Undefined() { return kSPNoError; }

SPBasicSuite g_basic = {AcquireSuite, ReleaseSuite, IsEqual, AllocateBlock, FreeBlock, ReallocateBlock, Undefined};

} // namespace

SPBasicSuite* BasicSuite() { return &g_basic; }

} // namespace svhost

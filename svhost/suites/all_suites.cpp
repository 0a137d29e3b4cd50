#include "suites.h"

namespace svhost {

void RegisterAllSuites(SuiteRegistry& registry) {
  RegisterParamUtilsSuite(registry);
  RegisterAegpUtilitySuite(registry);
  RegisterAegpRegisterSuite(registry);
}

} // namespace svhost
